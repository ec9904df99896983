// Placeholder until the known-document test lands.
#include "store/KnownDocument.h"

namespace scan {
bool TestKnownDocument(SpoolDocument& doc, DocumentStore&, const std::string&) {
  doc.KnownDocument = false;
  return true;
}
std::string SiteFromPath(const std::string& path, const std::string&) { return path; }
}  // namespace scan
