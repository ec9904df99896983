// Every exchange with the web application: a GET repeated while the reply
// says the application timed out, the reply written to a local file, and the
// progress shown in the window's status label.
#pragma once

#include <string>

#include "spool/SpoolDocument.h"
#include "web/HttpClient.h"

namespace scan {

class StatusLabel {
 public:
  virtual ~StatusLabel() = default;
  virtual void SetStatusText(const std::string& text) = 0;
};

// A failed request shows in the label only; a failure to write the file is
// raised.
void FetchUrlToFile(HttpClient& http, StatusLabel& label, const std::string& address,
                    const std::string& file);

// Fetches unless Ctrl is up and the file exists and is under 12 hours old.
void FetchIfStale(HttpClient& http, StatusLabel& label, bool ctrlDown,
                  const std::string& address, const std::string& file);

// Hands a new document to the web application; the reply goes to the
// results file.
void ReportNewDocument(HttpClient& http, StatusLabel& label, const SpoolDocument& doc,
                       const std::string& baseAddress);

}  // namespace scan
