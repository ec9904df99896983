// Every exchange with the web application: a GET repeated while the reply
// says the application timed out, the reply written to a local file, and the
// progress shown in the window's status label. A failed request is shown in
// the label and goes no further; a local file that cannot be written raises
// a Failure. A reply replaces its file through a new file renamed over it,
// so that a write that fails leaves the earlier file whole.
#pragma once

#include <functional>
#include <string>

#include "spool/SpoolDocument.h"
#include "web/HttpClient.h"

namespace scan {

class StatusLabel {
 public:
  virtual ~StatusLabel() = default;
  virtual void SetStatusText(const std::string& text) = 0;
};

// Takes the bytes a reply would be written as; gives the reason to refuse
// them, or the empty text to write them.
using ReplyCheck = std::function<std::string(const std::string& bytes)>;

// Escapes blanks, "#" and "+" in the address, sends it (up to five times
// while the reply is a time-out reply, 250 ms apart) and writes the last
// reply to the file with "8859-15" read as "8859-1". A failed request, or a
// reply the check refuses, shows "Exception : " and its message in the
// label and writes nothing.
void FetchUrlToFile(HttpClient& http, StatusLabel& label, const std::string& address,
                    const std::string& file, const ReplyCheck& check = {});

// Fetches unless Ctrl is up and the file exists and was modified less than
// 12 hours ago (local time, to two seconds).
void FetchIfStale(HttpClient& http, StatusLabel& label, bool ctrlDown, const std::string& address,
                  const std::string& file, const ReplyCheck& check = {});

// Hands a new document to the web application: its path, name, modification
// date and time and dealer site, each value percent-encoded where it holds
// "%", "&", "=" or a control character; the reply goes to the results file.
// A spool file whose modification time cannot be read raises a Failure and
// sends nothing.
void ReportNewDocument(HttpClient& http, StatusLabel& label, const SpoolDocument& doc,
                       const std::string& baseAddress);

}  // namespace scan
