// The database access of one spool file: one connection to the file named
// in the database field, opened read-write and never created, and one
// selection reused for every query of the file. Values reach the database
// only as bound parameters: texts as UTF-8 from the 8-bit code page, numbers
// as floating point, dates as YYYY-MM-DD text, Null as NULL.
//
// The connection carries its own Instr(a, b): the 1-based position of b in
// a, letter case ignored as the 8-bit code page pairs letters (É and é).
// Text equality and LIKE are SQLite's, written COLLATE NOCASE in the
// statements themselves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/Text.h"

namespace scan {

struct SqlValue {
  enum class Kind { Null, Text, Number, Date };
  Kind kind = Kind::Null;
  std::string text;  // 8-bit text, bound as UTF-8
  double number = 0;
  scan::Date date;

  static SqlValue Null() { return {}; }
  static SqlValue Text(std::string t) { return {Kind::Text, std::move(t), 0, {}}; }
  static SqlValue Number(double n) { return {Kind::Number, {}, n, {}}; }
  static SqlValue DateValue(scan::Date d) { return {Kind::Date, {}, 0, d}; }
};

class DocumentStore {
 public:
  ~DocumentStore();  // closes the selection, then the connection
  DocumentStore(const DocumentStore&) = delete;
  DocumentStore& operator=(const DocumentStore&) = delete;

  // Opens the selection on the first row; true when there is one. The
  // selection stays open (a read transaction) until CloseSelection.
  bool Select(const std::string& sql, const std::vector<SqlValue>& values);
  // Columns of the current row, by name in any letter case: Null reads as ""
  // and 0; a whole number reads as its digits.
  std::string FieldText(const std::string& column) const;
  long long FieldInteger(const std::string& column) const;
  void CloseSelection();
  // Runs one statement to its end; the selection is closed first.
  void Execute(const std::string& sql, const std::vector<SqlValue>& values);

  struct Impl;

 private:
  explicit DocumentStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend std::unique_ptr<DocumentStore> OpenDocumentStore(const std::string& baseName);
};

// Raises a Failure naming the file and the database's reason, also when the
// file is no SQLite database.
std::unique_ptr<DocumentStore> OpenDocumentStore(const std::string& baseName);
void CloseDocumentStore(std::unique_ptr<DocumentStore>& store);

// How long a statement waits for a lock that the web application or another
// user of the file holds, before it fails as busy. Process-wide; tests
// shorten it.
constexpr int kDefaultBusyTimeoutMs = 5000;
void SetBusyTimeout(int milliseconds);
int BusyTimeout();

}  // namespace scan
