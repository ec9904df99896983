// Placeholder until the web exchange lands.
#include "web/Exchange.h"

namespace scan {
void FetchUrlToFile(HttpClient&, StatusLabel&, const std::string&, const std::string&) {}
void FetchIfStale(HttpClient&, StatusLabel&, bool, const std::string&, const std::string&) {}
void ReportNewDocument(HttpClient&, StatusLabel&, const SpoolDocument&, const std::string&) {}
}  // namespace scan
