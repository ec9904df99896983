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

// Null for an empty text, one that is no number, or exactly -1 (the mark of
// a failed conversion).
void AddNumberField(ColumnList& list, const std::string& value, const std::string& column);
// Null for an empty text; any other text unchanged.
void AddTextField(ColumnList& list, const std::string& value, const std::string& column);
// Null for an empty text, one that is no date, or the zero date 30/12/1899.
void AddDateField(ColumnList& list, const std::string& value, const std::string& column);

// Builds the list: 49 entries for layout "2", 46 otherwise (the document's
// date, type and number stay as stored). Compacts the address lines and
// makes the amounts of credit notes and cancellations negative on the way.
ColumnList BuildColumnList(SpoolDocument& doc);

// The discount HT - MtPrestations - MtPieces as "0.00" text; empty when both
// of the last two are empty.
std::string Discount(const SpoolDocument& doc);

// The operating system's error of that code, as the office has always seen
// it: "Erreur système.  Code : n." and the description, or the generic text
// for code 0.
std::string SystemErrorMessage(int code);

// One UPDATE of every row named like the file. A refused statement raises
// the system error message followed by the database's own reason.
void UpdateKnownDocument(SpoolDocument& doc, DocumentStore& store);

}  // namespace scan
