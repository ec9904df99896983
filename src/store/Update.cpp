// Placeholder until the update lands.
#include "store/Update.h"

namespace scan {
void AddNumberField(ColumnList&, const std::string&, const std::string&) {}
void AddTextField(ColumnList&, const std::string&, const std::string&) {}
void AddDateField(ColumnList&, const std::string&, const std::string&) {}
ColumnList BuildColumnList(SpoolDocument&) { return {}; }
void UpdateKnownDocument(SpoolDocument&, DocumentStore&) {}
}  // namespace scan
