#include "store/DocumentStore.h"

#include <sqlite3.h>

#include <atomic>
#include <charconv>
#include <cmath>

#include "common/Failure.h"

namespace scan {
namespace {

std::atomic<int> busyTimeoutMs{kDefaultBusyTimeoutMs};

std::string Message(sqlite3* db) { return Cp1252FromUtf8(sqlite3_errmsg(db)); }

std::string TextOf(sqlite3_value* v) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return bytes == nullptr ? std::string() : std::string(bytes, sqlite3_value_bytes(v));
}

// Instr(a, b): where b first occurs in a, 1-based, 0 when it does not; an
// empty b stands at 1 of any non-empty a, as in the dealer's original
// engine. Letters pair as the 8-bit code page pairs them, so stored names
// with accents match printed ones in the other case. Null gives Null.
void Instr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const std::string a = LowerCase(Cp1252FromUtf8(TextOf(argv[0])));
  const std::string b = LowerCase(Cp1252FromUtf8(TextOf(argv[1])));
  long long position = 0;
  if (!a.empty()) {
    const size_t at = a.find(b);
    position = at == std::string::npos ? 0 : static_cast<long long>(at) + 1;
  }
  sqlite3_result_int64(ctx, position);
}

// A whole value reads as its digits, as the original engine's fields gave
// them; others with up to 15 significant digits.
std::string NumberText(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
    return std::to_string(static_cast<long long>(v));
  }
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

}  // namespace

void SetBusyTimeout(int milliseconds) { busyTimeoutMs = milliseconds; }
int BusyTimeout() { return busyTimeoutMs; }

struct DocumentStore::Impl {
  sqlite3* db = nullptr;
  sqlite3_stmt* selection = nullptr;
  bool onRow = false;

  ~Impl() {
    Finalize();
    if (db != nullptr) sqlite3_close_v2(db);
  }

  void Finalize() {
    if (selection != nullptr) sqlite3_finalize(selection);
    selection = nullptr;
    onRow = false;
  }

  [[noreturn]] void Fail(sqlite3_stmt* stmt) {
    const std::string message = Message(db);
    if (stmt != nullptr && stmt != selection) sqlite3_finalize(stmt);
    Finalize();
    throw Failure(message);
  }

  sqlite3_stmt* Prepare(const std::string& sql, const std::vector<SqlValue>& values) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, Utf8FromCp1252(sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      Fail(stmt);
    }
    if (static_cast<size_t>(sqlite3_bind_parameter_count(stmt)) != values.size()) {
      sqlite3_finalize(stmt);
      throw Failure("Nombre de param\xE8tres incorrect : " + sql);
    }
    for (size_t k = 0; k < values.size(); ++k) {
      const SqlValue& v = values[k];
      const int at = static_cast<int>(k) + 1;
      int rc = SQLITE_OK;
      switch (v.kind) {
        case SqlValue::Kind::Null:
          rc = sqlite3_bind_null(stmt, at);
          break;
        case SqlValue::Kind::Text: {
          // An empty text stays a text: data() is never null for a string.
          const std::string utf8 = Utf8FromCp1252(v.text);
          rc = sqlite3_bind_text(stmt, at, utf8.data(), static_cast<int>(utf8.size()),
                                 SQLITE_TRANSIENT);
          break;
        }
        case SqlValue::Kind::Number:
          rc = sqlite3_bind_double(stmt, at, v.number);
          break;
        case SqlValue::Kind::Date: {
          const std::string iso = v.date.Iso();
          rc = sqlite3_bind_text(stmt, at, iso.data(), static_cast<int>(iso.size()),
                                 SQLITE_TRANSIENT);
          break;
        }
      }
      if (rc != SQLITE_OK) Fail(stmt);
    }
    return stmt;
  }

  int Column(const std::string& column) const {
    if (!onRow) throw Failure("Aucun enregistrement courant pour le champ " + column);
    const int n = sqlite3_column_count(selection);
    for (int k = 0; k < n; ++k) {
      const char* name = sqlite3_column_name(selection, k);
      if (name != nullptr && sqlite3_stricmp(name, Utf8FromCp1252(column).c_str()) == 0) return k;
    }
    throw Failure("Champ introuvable dans la s\xE9lection : " + column);
  }
};

DocumentStore::DocumentStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DocumentStore::~DocumentStore() = default;

bool DocumentStore::Select(const std::string& sql, const std::vector<SqlValue>& values) {
  impl_->Finalize();
  sqlite3_stmt* stmt = impl_->Prepare(sql, values);
  impl_->selection = stmt;
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    impl_->onRow = true;
    return true;
  }
  if (rc == SQLITE_DONE) {
    // Nothing to read: let go of the read lock at once.
    sqlite3_reset(stmt);
    return false;
  }
  impl_->Fail(stmt);
}

std::string DocumentStore::FieldText(const std::string& column) const {
  const int k = impl_->Column(column);
  sqlite3_stmt* s = impl_->selection;
  switch (sqlite3_column_type(s, k)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return std::to_string(sqlite3_column_int64(s, k));
    case SQLITE_FLOAT:
      return NumberText(sqlite3_column_double(s, k));
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, k));
      return bytes == nullptr ? std::string() : std::string(bytes, sqlite3_column_bytes(s, k));
    }
    default: {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, k));
      if (bytes == nullptr) return {};
      return Cp1252FromUtf8(std::string_view(bytes, sqlite3_column_bytes(s, k)));
    }
  }
}

long long DocumentStore::FieldInteger(const std::string& column) const {
  const int k = impl_->Column(column);
  sqlite3_stmt* s = impl_->selection;
  switch (sqlite3_column_type(s, k)) {
    case SQLITE_NULL:
      return 0;
    case SQLITE_INTEGER:
      return sqlite3_column_int64(s, k);
    case SQLITE_FLOAT:
      return std::llround(sqlite3_column_double(s, k));
    default: {
      const std::string text = FieldText(column);
      const auto value = ReadInteger(text);
      if (!value) throw Failure("'" + text + "' n'est pas une valeur enti\xE8re correcte");
      return *value;
    }
  }
}

void DocumentStore::CloseSelection() { impl_->Finalize(); }

void DocumentStore::Execute(const std::string& sql, const std::vector<SqlValue>& values) {
  // A selection left open would hold a read lock, and SQLite refuses the
  // write at once instead of waiting for the other users of the file.
  impl_->Finalize();
  sqlite3_stmt* stmt = impl_->Prepare(sql, values);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) impl_->Fail(stmt);
  sqlite3_finalize(stmt);
}

std::unique_ptr<DocumentStore> OpenDocumentStore(const std::string& baseName) {
  auto impl = std::make_unique<DocumentStore::Impl>();
  // The field names a file: a name that looks like a URI stays a file name.
  std::string name = Utf8FromCp1252(baseName);
  if (name.rfind("file:", 0) == 0) name = "./" + name;

  const auto fail = [&](const std::string& reason) {
    throw Failure("Impossible d'ouvrir la base de donn\xE9" "es \"" + baseName + "\". " + reason);
  };
  if (sqlite3_open_v2(name.c_str(), &impl->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string reason = impl->db != nullptr ? Message(impl->db) : "out of memory";
    fail(reason);
  }
  sqlite3_busy_timeout(impl->db, BusyTimeout());
  if (sqlite3_create_function_v2(impl->db, "Instr", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                 nullptr, Instr, nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail(Message(impl->db));
  }
  // SQLite reads the file only when a statement needs it: read the schema
  // now, so that a file that is no database fails here, naming itself.
  sqlite3_stmt* probe = nullptr;
  int rc = sqlite3_prepare_v2(impl->db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(probe);
  const std::string reason = Message(impl->db);
  sqlite3_finalize(probe);
  if (rc != SQLITE_ROW) fail(reason);

  return std::unique_ptr<DocumentStore>(new DocumentStore(std::move(impl)));
}

void CloseDocumentStore(std::unique_ptr<DocumentStore>& store) { store.reset(); }

}  // namespace scan
