// The update of a known document's SPL_DOCS row: the ordered column list
// with typed values (Null for empty or unreadable ones) and one statement.
#pragma once

#include <string>
#include <vector>

#include "spool/SpoolDocument.h"
#include "store/DocumentStore.h"

namespace scan {

struct ColumnEntry {
  std::string column;
  SqlValue value;
};
using ColumnList = std::vector<ColumnEntry>;

void AddNumberField(ColumnList& list, const std::string& value, const std::string& column);
void AddTextField(ColumnList& list, const std::string& value, const std::string& column);
void AddDateField(ColumnList& list, const std::string& value, const std::string& column);

// Builds the list (compacting the address lines and applying the sign rule
// to the document's amounts on the way).
ColumnList BuildColumnList(SpoolDocument& doc);

void UpdateKnownDocument(SpoolDocument& doc, DocumentStore& store);

}  // namespace scan
