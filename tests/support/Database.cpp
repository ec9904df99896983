/*
 * Builds a throwaway SQLite file from the schema and moves rows in and out of it through the
 * sqlite3 C interface. Each query or insert prepares, steps and finalizes its own statement within
 * one call, and a failed prepare, step or exec becomes a std::runtime_error that carries the SQL.
 * Text is converted at this border: Windows-1252 on the C++ side, UTF-8 in the file. The lock
 * holder works apart from that connection, driving a forked sqlite3 shell over two pipes.
 */
#include "support/Database.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "common/Text.h"
#include "support/Files.h"

namespace scan::test {
namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

// Goes by the type of the stored value itself, not by the column's declared type, so one column
// can yield different forms from row to row.
Cell CellOf(sqlite3_stmt* s, int k) {
  switch (sqlite3_column_type(s, k)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER:
      return std::to_string(sqlite3_column_int64(s, k));
    case SQLITE_FLOAT: {
      char buf[64];
      // Without a precision, to_chars writes the fewest characters that read back as the same
      // double: 0.1 gives "0.1" and 2.0 gives "2". The result has no closing zero, hence the end
      // pointer.
      const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_column_double(s, k));
      return std::string(buf, r.ptr);
    }
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, k));
      // The text is fetched before its byte count, so that the count is that of the UTF-8 form.
      return Cp1252FromUtf8(std::string_view(text, sqlite3_column_bytes(s, k)));
    }
  }
}

}  // namespace

std::string SchemaPath() { return std::string(SPOOLSCAN_SOURCE_DIR) + "/schema/spool.sql"; }

Database::Database(std::string path) : path_(std::move(path)) {
  std::remove(path_.c_str());
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    Fail(db_, "cannot create " + path_);
  }
  // A statement that meets another connection's lock retries for up to 5 seconds before it fails
  // as busy.
  sqlite3_busy_timeout(db_, 5000);
  // Test files need no protection against a power cut; this keeps the many
  // fresh databases of the tests quick.
  Exec("PRAGMA synchronous = OFF");
  const std::string schema = ReadFile(SchemaPath());
  // ReadFile gives an empty string for a file it cannot open. Running that as SQL would succeed
  // and leave a database without tables.
  if (schema.empty()) throw std::runtime_error("no schema at " + SchemaPath());
  Exec(schema);
}

Database::~Database() { sqlite3_close_v2(db_); }

void Database::Exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The message belongs to SQLite, so it is copied before it is freed.
    const std::string message = error != nullptr ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(message + " in: " + sql);
  }
}

// Values are bound, but table and column names go into the SQL as they stand. A row of a = "7" and
// b = nullopt in table t gives INSERT INTO t (a, b) VALUES (?, ?).
void Database::Insert(const std::string& table,
                      const std::vector<std::pair<std::string, Cell>>& row) {
  std::string columns, markers;
  for (const auto& [name, value] : row) {
    if (!columns.empty()) {
      columns += ", ";
      markers += ", ";
    }
    columns += name;
    markers += "?";
  }
  const std::string sql = "INSERT INTO " + table + " (" + columns + ") VALUES (" + markers + ")";
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) Fail(db_, sql);
  int at = 1;
  for (const auto& [name, value] : row) {
    if (value) {
      const std::string utf8 = Utf8FromCp1252(*value);
      // SQLITE_TRANSIENT makes SQLite take its own copy, since utf8 ends with this pass while the
      // statement runs after the loop.
      sqlite3_bind_text(s, at, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(s, at);
    }
    ++at;
  }
  const int rc = sqlite3_step(s);
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) Fail(db_, sql);
}

std::vector<Row> Database::Rows(const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) Fail(db_, sql);
  std::vector<Row> rows;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    Row row;
    // Two result columns of the same name share one entry and the later wins, so joins need
    // aliases.
    for (int k = 0; k < sqlite3_column_count(s); ++k) row[sqlite3_column_name(s, k)] = CellOf(s, k);
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) Fail(db_, sql);
  return rows;
}

Cell Database::Scalar(const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) Fail(db_, sql);
  Cell cell;
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) cell = CellOf(s, 0);
  sqlite3_finalize(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(db_, sql);
  return cell;
}

WriteLockHolder::WriteLockHolder(const std::string& path) {
  std::signal(SIGPIPE, SIG_IGN);  // a shell that died must not end the test
  int toShell[2], fromShell[2];
  if (pipe(toShell) != 0 || pipe(fromShell) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(toShell[0], 0);
    dup2(fromShell[1], 1);
    // The shell must not keep a copy of the pipe's writing end, or it would never see its input
    // end.
    close(toShell[0]);
    close(toShell[1]);
    close(fromShell[0]);
    close(fromShell[1]);
    execlp("sqlite3", "sqlite3", "-batch", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the child's ends closed here, a shell that dies makes the read below return 0 instead of
  // waiting forever.
  close(toShell[0]);
  close(fromShell[1]);
  in_ = toShell[1];
  out_ = fromShell[0];
  // The shell answers only once the transaction holds its lock; it stops
  // at the first error, closing its output.
  const std::string begin = ".bail on\nBEGIN IMMEDIATE;\nSELECT 'held';\n";
  std::string answer;
  if (write(in_, begin.data(), begin.size()) == static_cast<ssize_t>(begin.size())) {
    char c;
    while (answer.find("held") == std::string::npos && read(out_, &c, 1) == 1) answer += c;
  }
  if (answer.find("held") == std::string::npos) {
    // A constructor that throws gets no destructor call, so the child is ended and collected here.
    Stop();
    throw std::runtime_error("the sqlite3 shell took no write lock on " + path);
  }
}

WriteLockHolder::~WriteLockHolder() { Stop(); }

void WriteLockHolder::Stop() {
  const std::string end = "ROLLBACK;\n.quit\n";
  if (write(in_, end.data(), end.size()) < 0) {
    // The shell is gone already; closing its input ends it anyway.
  }
  close(in_);
  close(out_);
  int status = 0;
  // Once the wait returns the shell is gone, and its lock with it.
  waitpid(pid_, &status, 0);
}

}  // namespace scan::test
