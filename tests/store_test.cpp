#include <gtest/gtest.h>

#include <filesystem>

#include "common/Failure.h"
#include "store/DocumentStore.h"
#include "support/Database.h"
#include "support/Files.h"

namespace scan {
namespace {

using test::Database;
using test::TempDir;

std::string FailureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Failure& e) {
    return e.what();
  }
  return "(no failure)";
}

class StoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  Database db{dir / "drevikline.db"};
};

TEST_F(StoreTest, OpensReadWriteAndNeverCreates) {
  const std::string missing = dir / "absent.db";
  const std::string message = FailureOf([&] { OpenDocumentStore(missing); });
  EXPECT_NE(message.find("\"" + missing + "\""), std::string::npos) << message;
  EXPECT_NE(message.find("unable to open database file"), std::string::npos) << message;
  EXPECT_FALSE(std::filesystem::exists(missing));

  auto store = OpenDocumentStore(db.path());
  ASSERT_TRUE(store);
  store->Execute("UPDATE SPL_DOCS SET Site = ?", {SqlValue::Text("x")});
  CloseDocumentStore(store);
  EXPECT_FALSE(store);
}

TEST_F(StoreTest, FileThatIsNoDatabaseFailsAtOpen) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"text", "Ceci n'est pas une base.\r\n"},
      {"spool print", std::string(2000, 'x')},
      {"cut header", std::string("SQLite format 3\0", 16) + std::string(200, '\xFF')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "not.db";
    test::WriteFile(path, c.bytes);
    const std::string message = FailureOf([&] { OpenDocumentStore(path); });
    EXPECT_EQ(message.rfind("Impossible d'ouvrir la base de donn\xE9" "es \"" + path + "\". ", 0), 0u)
        << message;
    EXPECT_NE(message.find("not a database"), std::string::npos) << message;
  }
}

TEST_F(StoreTest, ValuesCrossAsTheirKinds) {
  auto store = OpenDocumentStore(db.path());
  const std::string sql = "SELECT ? AS v, typeof(?) AS t";
  struct Case {
    const char* what;
    SqlValue value;
    const char* text;
    const char* type;
  };
  const std::vector<Case> cases = {
      {"accented text", SqlValue::Text("Cr\xE9teil \x80 N\xF8"), "Cr\xE9teil \x80 N\xF8", "text"},
      {"empty text is no Null", SqlValue::Text(""), "", "text"},
      {"null", SqlValue::Null(), "", "null"},
      {"whole number", SqlValue::Number(417), "417", "real"},
      {"negative decimal", SqlValue::Number(-119.6), "-119.6", "real"},
      {"date", SqlValue::DateValue(Date{2003, 5, 12}), "2003-05-12", "text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store->Select(sql, {c.value, c.value}));
    EXPECT_EQ(store->FieldText("v"), c.text);
    EXPECT_EQ(store->FieldText("T"), c.type);  // names in any letter case
    store->CloseSelection();
  }

  // Stored as UTF-8, so other programs read the same letters.
  db.Insert("SPL_DOCS", {{"sFichier", "a"}});
  store->Execute("UPDATE SPL_DOCS SET sClient = ?", {SqlValue::Text("L\xC9GER")});
  EXPECT_EQ(db.Scalar("SELECT hex(sClient) FROM SPL_DOCS"), "4CC389474552");
}

TEST_F(StoreTest, StoredNumbersReadAsDigits) {
  db.Exec("INSERT INTO tVehiclesVantel (idtVO, idClient, DblImmat) VALUES (82, 417.0, NULL);"
          "INSERT INTO SPL_DOCS (sFichier, HT, KMS) VALUES ('a', 417.0, 12.5)");
  auto store = OpenDocumentStore(db.path());
  ASSERT_TRUE(store->Select("SELECT idtVO, idClient, DblImmat FROM tVehiclesVantel", {}));
  EXPECT_EQ(store->FieldText("idtVO"), "82");
  EXPECT_EQ(store->FieldText("idClient"), "417");
  EXPECT_EQ(store->FieldText("DblImmat"), "");
  EXPECT_EQ(store->FieldInteger("DblImmat"), 0);
  EXPECT_EQ(store->FieldInteger("idtVO"), 82);
  ASSERT_TRUE(store->Select("SELECT HT, KMS, typeof(HT) AS t FROM SPL_DOCS", {}));
  EXPECT_EQ(store->FieldText("t"), "real");
  EXPECT_EQ(store->FieldText("HT"), "417");
  EXPECT_EQ(store->FieldText("KMS"), "12.5");
}

TEST_F(StoreTest, InstrIgnoresCaseOfTheCodePage) {
  struct Case {
    SqlValue a, b;
    const char* position;  // "" for Null
  };
  const auto T = [](const char* s) { return SqlValue::Text(s); };
  const std::vector<Case> cases = {
      {T("M DUPONT JEAN"), T("Dupont"), "3"},
      {T("M DUPONT JEAN"), T("jean"), "10"},
      {T("M DUPONT JEAN"), T("Durand"), "0"},
      {T("L\xC9GER FRAN\xC7OIS"), T("l\xE9ger"), "1"},
      {T("L\xC9GER FRAN\xC7OIS"), T("Fran\xE7ois"), "7"},
      {T("CR\xC9TEIL"), T("Creteil"), "0"},  // an accent is a letter of its own
      {T("\x8A" "ALAMON"), T("\x9A" "alamon"), "1"},
      {T("75001"), T("75001"), "1"},
      {T("PARIS"), T(""), "1"},  // as the original engine: an empty text stands at 1
      {T(""), T("PARIS"), "0"},
      {T(""), T(""), "0"},
      {SqlValue::Null(), T("a"), ""},
      {T("a"), SqlValue::Null(), ""},
  };
  auto store = OpenDocumentStore(db.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.text + " / " + c.b.text);
    ASSERT_TRUE(store->Select("SELECT Instr(?, ?) AS p", {c.a, c.b}));
    EXPECT_EQ(store->FieldText("p"), c.position);
    if (*c.position == '\0') {
      EXPECT_EQ(store->FieldInteger("p"), 0);
    }
    store->CloseSelection();
  }
}

TEST_F(StoreTest, FailuresCarryTheDatabaseMessage) {
  auto store = OpenDocumentStore(db.path());
  EXPECT_EQ(FailureOf([&] { store->Select("SELECT * FROM tNothing", {}); }),
            "no such table: tNothing");
  EXPECT_EQ(FailureOf([&] { store->Execute("UPDATE SPL_DOCS SET nowhere = ?", {SqlValue::Null()}); }),
            "no such column: nowhere");
  ASSERT_FALSE(store->Select("SELECT sFichier FROM SPL_DOCS", {}));
  db.Insert("SPL_DOCS", {{"sFichier", "a"}});
  ASSERT_TRUE(store->Select("SELECT sFichier FROM SPL_DOCS", {}));
  EXPECT_NE(FailureOf([&] { store->FieldText("Site"); }).find("Site"), std::string::npos);
  // The store stays usable after a failure.
  ASSERT_TRUE(store->Select("SELECT sFichier FROM SPL_DOCS", {}));
  EXPECT_EQ(store->FieldText("sFichier"), "a");
}

// A selection left open would keep a read lock: a writer elsewhere could not
// commit, and our own update would be refused at once instead of waiting.
TEST_F(StoreTest, ClosedSelectionHoldsNoLock) {
  db.Insert("SPL_DOCS", {{"sFichier", "a"}});
  db.Insert("SPL_DOCS", {{"sFichier", "b"}});
  auto store = OpenDocumentStore(db.path());
  db.Exec("PRAGMA busy_timeout = 0");

  ASSERT_TRUE(store->Select("SELECT sFichier FROM SPL_DOCS", {}));
  EXPECT_THROW(db.Exec("UPDATE SPL_DOCS SET Site = 'x'"), std::runtime_error);
  store->CloseSelection();
  EXPECT_NO_THROW(db.Exec("UPDATE SPL_DOCS SET Site = 'y'"));

  ASSERT_FALSE(store->Select("SELECT sFichier FROM SPL_DOCS WHERE sFichier = 'z'", {}));
  EXPECT_NO_THROW(db.Exec("UPDATE SPL_DOCS SET Site = 'z'"));

  // Execute closes a selection still open.
  ASSERT_TRUE(store->Select("SELECT sFichier FROM SPL_DOCS", {}));
  store->Execute("UPDATE SPL_DOCS SET Site = ?", {SqlValue::Text("w")});
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM SPL_DOCS WHERE Site = 'w'"), "2");
}

TEST_F(StoreTest, WaitsForAnotherWriterUpToTheTimeOut) {
  db.Insert("SPL_DOCS", {{"sFichier", "a"}});
  SetBusyTimeout(300);
  auto store = OpenDocumentStore(db.path());
  {
    test::WriteLockHolder other(db.path());
    // Reading still works while the other one writes.
    EXPECT_TRUE(store->Select("SELECT sFichier FROM SPL_DOCS", {}));
    store->CloseSelection();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf([&] {
                store->Execute("UPDATE SPL_DOCS SET Site = ?", {SqlValue::Text("x")});
              }),
              "database is locked");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  }
  store->Execute("UPDATE SPL_DOCS SET Site = ?", {SqlValue::Text("x")});
  EXPECT_EQ(db.Scalar("SELECT Site FROM SPL_DOCS"), "x");
  SetBusyTimeout(kDefaultBusyTimeoutMs);
}

}  // namespace
}  // namespace scan
