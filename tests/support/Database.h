// Test databases: a fresh SQLite file made from the shipped schema
// (schema/spool.sql), fixture rows put in, and rows read back as the file
// holds them, independently of the document store.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace scan::test {

// A value as the file holds it: nullopt for NULL; a whole number as its
// digits, another number in its shortest form, a text in 8-bit
// (Windows-1252) form.
using Cell = std::optional<std::string>;
using Row = std::map<std::string, Cell>;

class Database {
 public:
  // Makes the file afresh from the schema (an older file is removed).
  explicit Database(std::string path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& path() const { return path_; }

  // Runs SQL of the test's own (several statements allowed).
  void Exec(const std::string& sql);

  // One row: 8-bit texts are stored as UTF-8 text; the column's kind in the
  // schema turns digits into numbers, as another program's inserts would.
  void Insert(const std::string& table, const std::vector<std::pair<std::string, Cell>>& row);

  // Every row of a query, columns by name.
  std::vector<Row> Rows(const std::string& sql);
  // The first column of the first row; nullopt also when there is no row.
  Cell Scalar(const std::string& sql);

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
};

// Another process (the sqlite3 shell) holding a write transaction on the
// file from construction to destruction, as the web application does while
// it writes.
class WriteLockHolder {
 public:
  explicit WriteLockHolder(const std::string& path);
  ~WriteLockHolder();
  WriteLockHolder(const WriteLockHolder&) = delete;
  WriteLockHolder& operator=(const WriteLockHolder&) = delete;

 private:
  void Stop();
  int pid_ = -1;
  int in_ = -1;   // the shell's standard input
  int out_ = -1;  // its standard output
};

// The shipped schema's path.
std::string SchemaPath();

}  // namespace scan::test
