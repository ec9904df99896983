/*
 * Runs the vehicle and customer check over a table of cases, each with its own small database. A
 * case lists vehicle rows, client rows, the text printed on the document, and the two keys and
 * seven codes expected back. The loop stores the rows, copies the printed text into a
 * SpoolDocument, opens the store on the same database file, runs the check and compares what it
 * left in the document. Most cases start from one shared client and one shared printout and change
 * a few fields of a copy. A second test covers the failure raised when the client table is absent.
 */
#include <gtest/gtest.h>

#include <array>

#include "common/Failure.h"
#include "store/VehicleChecks.h"
#include "support/Database.h"
#include "support/Files.h"

namespace scan {
namespace {

using test::Cell;
using test::Database;

// The cases fill this by position and every member is a Cell, so reordering the members would
// still compile but put values in the wrong columns. The two flags come last: N and "" both count
// as unflagged, while "x", "1" and "2" all count as shared.
struct Vehicle {
  Cell idtVO, idClient, Immatriculation, Chassis, DblImmat, DblChassis;
};

struct Client {
  Cell idClient, CliNom, CliPrenom, CliCP, CliVille, CliTelDom, CliMobile, CliEmail, DblTelDom,
      DblMobile, DblEmail;
};

// What was printed.
struct Printed {
  // Plain strings, so a field that was not printed can only be "", never a Null.
  std::string sImmatriculation, sChassis, sClient, sCP, sVille, nTelephone1, nTelephone2, email;
};

// idClient, idVehVantel, then vCheckImmat, vCheckChassis, vCheckIdentite,
// vCheckCPVille, vCheckTelDom, vCheckMobile, vCheckEmail.
struct Expected {
  // The keys are text. "0" is expected when no vehicle could be chosen, and "" when the chosen
  // vehicle has a Null client key.
  std::string idClient, idVehVantel;
  // For a contact, the cases expect 1 when it equals the stored one, 3 when it is equal but
  // flagged as shared, 2 when the stored one differs, and 0 when nothing was printed or no client
  // was found.
  std::array<int, 7> codes;
};

struct Case {
  const char* what;
  std::vector<Vehicle> vehicles;
  std::vector<Client> clients;
  Printed printed;
  Expected expected;
};

// Stands for a database Null, which the cases keep apart from "": an empty stored first name
// matches every printed name, a Null one matches none.
const std::nullopt_t N = std::nullopt;

// The client most cases compare with.
const Client kDupont{"417",   "Dupont",          "Jean",           "75001", "Paris", "0102030405",
                     "0607080910", "jean.dupont@mail.fr", N,      N,       N};

// The name is in capitals with a title in front and the surname first, so agreeing with kDupont
// takes a search inside the text without regard to case, not plain equality.
const Printed kPrinted{"AB-123-CD",  "VF1AAA",     "M DUPONT JEAN",      "75001", "PARIS",
                       "0102030405", "0607080910", "jean.dupont@mail.fr"};

// Takes its argument by value, so the change lands on a copy and the shared constant stays as it
// is for the other cases.
Printed With(Printed p, const std::function<void(Printed&)>& change) {
  change(p);
  return p;
}

Client With(Client c, const std::function<void(Client&)>& change) {
  change(c);
  return c;
}

TEST(CheckVehicleAndCustomer, EveryRule) {
  const std::vector<Case> cases = {
      {"pair row unflagged gives both keys",
       {{"82", "417", "AB-123-CD", "VF1AAA", N, ""}},
       {kDupont},
       kPrinted,
       {"417", "82", {1, 1, 1, 1, 1, 1, 1}}},
      {"registration and chassis compared without letter case",
       {{"82", "417", "ab-123-cd", "vf1aaa", N, N}},
       {kDupont},
       kPrinted,
       {"417", "82", {1, 1, 1, 1, 1, 1, 1}}},
      {"pair row with shared registration: chassis selection gives the keys",
       {{"82", "417", "AB-123-CD", "VF1AAA", "x", N}},
       {kDupont},
       kPrinted,
       {"417", "82", {3, 2, 1, 1, 1, 1, 1}}},
      {"pair row with shared chassis: no keys, client 0 found nowhere",
       {{"82", "417", "AB-123-CD", "VF1AAA", N, "2"}},
       {kDupont},
       kPrinted,
       {"0", "0", {1, 3, 0, 0, 0, 0, 0}}},
      {"registration and chassis rows of two vehicles: keys of the registration row",
       {{"82", "417", "AB-123-CD", "VF1ZZZ", N, N}, {"95", "500", "XY-999-ZZ", "VF1AAA", N, N}},
       {kDupont},
       kPrinted,
       {"417", "82", {2, 2, 1, 1, 1, 1, 1}}},
      {"shared registration row, unflagged chassis row: keys of the chassis row",
       {{"82", "500", "AB-123-CD", "VF1ZZZ", "1", N}, {"95", "417", "XY-999-ZZ", "VF1AAA", N, N}},
       {kDupont},
       kPrinted,
       {"417", "95", {3, 2, 1, 1, 1, 1, 1}}},
      {"shared chassis row alone",
       {{"95", "417", "XY-999-ZZ", "VF1AAA", N, "1"}},
       {kDupont},
       kPrinted,
       {"0", "0", {0, 3, 0, 0, 0, 0, 0}}},
      {"no vehicle: contacts looked up over the whole table",
       {},
       {With(kDupont,
             [](Client& c) {
               // The three contacts take three paths here: the home number is equal and unflagged
               // (1), the mobile is equal but flagged (3), and the email differs in letter case
               // only (2).
               c.DblMobile = "x";
               c.CliEmail = "Jean.Dupont@mail.fr";
             })},
       kPrinted,
       {"0", "0", {0, 0, 0, 0, 1, 3, 2}}},
      {"no vehicle and no client with these contacts",
       {},
       {kDupont},
       With(kPrinted,
            [](Printed& p) {
              p.nTelephone1 = "0999999999";
              p.nTelephone2 = "";
              p.email = "autre@mail.fr";
            }),
       {"0", "0", {0, 0, 0, 0, 0, 0, 0}}},
      {"stored contacts differ from the printed ones, flags set",
       {{"82", "417", "AB-123-CD", "VF1AAA", N, N}},
       {With(kDupont,
             [](Client& c) {
               // The same digits with spaces count as different, as do a Null and another letter
               // case. All three give 2 although the flags are set, so a flag matters only for an
               // equal contact.
               c.CliTelDom = "01 02 03 04 05";
               c.CliMobile = N;
               c.CliEmail = "JEAN.DUPONT@MAIL.FR";
               c.DblTelDom = c.DblMobile = c.DblEmail = "x";
             })},
       kPrinted,
       {"417", "82", {1, 1, 1, 1, 2, 2, 2}}},
      {"equal contacts with every flag set",
       {{"82", "417", "AB-123-CD", "VF1AAA", N, N}},
       {With(kDupont, [](Client& c) { c.DblTelDom = c.DblMobile = c.DblEmail = "1"; })},
       kPrinted,
       {"417", "82", {1, 1, 1, 1, 3, 3, 3}}},
      {"layout 2 prints no contacts",
       {{"82", "417", "AB-123-CD", "VF1AAA", N, N}},
       {kDupont},
       With(kPrinted, [](Printed& p) { p.nTelephone1 = p.nTelephone2 = p.email = ""; }),
       {"417", "82", {1, 1, 1, 1, 0, 0, 0}}},
      {"surname alone, postcode alone",
       {{"82", "417", "AB-123-CD", "VF1AAA", N, N}},
       {kDupont},
       With(kPrinted,
            [](Printed& p) {
              // DUPONT is found but JEAN is not, which gives 2. Likewise 75001 matches while LYON
              // is not the stored town, also 2.
              p.sClient = "STE DUPONT SA";
              p.sVille = "LYON";
            }),
       {"417", "82", {1, 1, 2, 2, 1, 1, 1}}},
      {"surname and postcode not printed",
       {{"82", "417", "AB-123-CD", "VF1AAA", N, N}},
       {kDupont},
       With(kPrinted,
            [](Printed& p) {
              // The first name alone earns nothing, and neither does the town: JEAN and PARIS
              // still match, yet both codes are 0.
              p.sClient = "JEAN MARTIN";
              p.sCP = "69001";
            }),
       {"417", "82", {1, 1, 0, 0, 1, 1, 1}}},
      {"accented names and towns in other case",
       {{"82", "417", "AB-123-CD", "VF1AAA", N, N}},
       {With(kDupont,
             [](Client& c) {
               // Single-byte accented letters: \xE9 and \xE7 here must match the capitals \xC9 and
               // \xC7 in the printed text, so case folding has to reach beyond ASCII.
               c.CliNom = "L\xE9ger";
               c.CliPrenom = "Fran\xE7ois";
               c.CliCP = "94000";
               c.CliVille = "Cr\xE9teil";
             })},
       With(kPrinted,
            [](Printed& p) {
              p.sClient = "M L\xC9GER FRAN\xC7OIS";
              p.sCP = "94000";
              // The extra word shows that the stored town only has to occur within the printed
              // one.
              p.sVille = "CR\xC9TEIL CEDEX";
            }),
       {"417", "82", {1, 1, 1, 1, 1, 1, 1}}},
      {"empty printed name, postcode and town are still compared",
       {{"82", "417", "AB-123-CD", "VF1AAA", N, N}},
       {kDupont},
       With(kPrinted, [](Printed& p) { p.sClient = p.sCP = p.sVille = ""; }),
       {"417", "82", {1, 1, 0, 0, 1, 1, 1}}},
      {"an empty stored first name stands in every name",
       {{"82", "417", "AB-123-CD", "VF1AAA", N, N}},
       {With(kDupont, [](Client& c) { c.CliPrenom = ""; })},
       With(kPrinted, [](Printed& p) { p.sClient = "M DUPONT"; }),
       {"417", "82", {1, 1, 1, 1, 1, 1, 1}}},
      {"a Null stored first name stands in none",
       {{"82", "417", "AB-123-CD", "VF1AAA", N, N}},
       {With(kDupont, [](Client& c) { c.CliPrenom = N; })},
       kPrinted,
       {"417", "82", {1, 1, 2, 1, 1, 1, 1}}},
      {"no client row with the key",
       {{"82", "418", "AB-123-CD", "VF1AAA", N, N}},
       {kDupont},
       kPrinted,
       {"418", "82", {1, 1, 0, 0, 0, 0, 0}}},
      {"a vehicle without client key selects no client",
       {{"82", N, "AB-123-CD", "VF1AAA", N, N}},
       {kDupont, With(kDupont, [](Client& c) { c.idClient = N; })},
       kPrinted,
       {"", "82", {1, 1, 0, 0, 0, 0, 0}}},
      {"an empty key stays empty through the chassis row",
       {{"82", N, "AB-123-CD", "VF1ZZZ", N, N}, {"95", "417", "XY-999-ZZ", "VF1AAA", N, N}},
       {kDupont},
       kPrinted,
       {"", "82", {2, 2, 0, 0, 0, 0, 0}}},
      {"an empty printed registration equals a stored empty one, never a Null",
       {{"82", "417", N, "VF1AAA", N, N}, {"95", "500", "", "VF1ZZZ", N, N}},
       {kDupont, With(kDupont, [](Client& c) { c.idClient = "500"; })},
       With(kPrinted, [](Printed& p) { p.sImmatriculation = ""; }),
       {"500", "95", {2, 2, 1, 1, 1, 1, 1}}},
      {"double quotes and apostrophes reach the database as printed",
       {{"82", "417", "AB\"12'3", "VF1\"A", N, N}},
       {With(kDupont,
             [](Client& c) {
               c.CliNom = "O'Brien \"Jr\"";
               c.CliEmail = "o'brien\"@mail.fr";
             })},
       With(kPrinted,
            [](Printed& p) {
              // Either kind of quote could end a literal if the text were pasted into a statement.
              // Seven codes of 1 show that the values were compared whole.
              p.sImmatriculation = "AB\"12'3";
              p.sChassis = "VF1\"A";
              p.sClient = "M O'BRIEN \"JR\" JEAN";
              p.email = "o'brien\"@mail.fr";
            }),
       {"417", "82", {1, 1, 1, 1, 1, 1, 1}}},
  };

  for (const Case& c : cases) {
    // All cases share the assertions below, so this label is what tells which case failed.
    SCOPED_TRACE(c.what);
    // A new folder and database for each case keep rows from leaking into the next one. The folder
    // is declared first so that it outlives the database inside it.
    test::TempDir dir;
    Database db(dir / "loyalty.db");
    for (const Vehicle& v : c.vehicles) {
      db.Insert("tVehiclesVantel", {{"idtVO", v.idtVO},
                                    {"idClient", v.idClient},
                                    {"Immatriculation", v.Immatriculation},
                                    {"Chassis", v.Chassis},
                                    {"DblImmat", v.DblImmat},
                                    {"DblChassis", v.DblChassis}});
    }
    for (const Client& k : c.clients) {
      db.Insert("tClients", {{"idClient", k.idClient},
                             {"CliNom", k.CliNom},
                             {"CliPrenom", k.CliPrenom},
                             {"CliCP", k.CliCP},
                             {"CliVille", k.CliVille},
                             {"CliTelDom", k.CliTelDom},
                             {"CliMobile", k.CliMobile},
                             {"CliEmail", k.CliEmail},
                             {"DblTelDom", k.DblTelDom},
                             {"DblMobile", k.DblMobile},
                             {"DblEmail", k.DblEmail}});
    }

    SpoolDocument doc;
    doc.sImmatriculation = c.printed.sImmatriculation;
    doc.sChassis = c.printed.sChassis;
    doc.sClient = c.printed.sClient;
    doc.sCP = c.printed.sCP;
    doc.sVille = c.printed.sVille;
    doc.nTelephone1 = c.printed.nTelephone1;
    doc.nTelephone2 = c.printed.nTelephone2;
    doc.email = c.printed.email;
    // No case expects 9, so a value left over from before the check would show up as a mismatch.
    doc.vCheckEmail = 9;  // start values are the stage's own

    auto store = OpenDocumentStore(db.path());
    CheckVehicleAndCustomer(doc, *store);
    EXPECT_EQ(doc.idClient, c.expected.idClient);
    EXPECT_EQ(doc.idVehVantel, c.expected.idVehVantel);
    // Same order as the codes in Expected. Comparing one array prints all seven together on a
    // mismatch.
    const std::array<int, 7> codes = {doc.vCheckImmat,   doc.vCheckChassis, doc.vCheckIdentite,
                                      doc.vCheckCPVille, doc.vCheckTelDom,  doc.vCheckMobile,
                                      doc.vCheckEmail};
    EXPECT_EQ(codes, c.expected.codes);
  }
}

TEST(CheckVehicleAndCustomer, MissingTableFails) {
  test::TempDir dir;
  Database db(dir / "loyalty.db");
  // The vehicle table stays and its row matches the registration "A", so the check has a client
  // key, 417, to look up when it meets the absent table.
  db.Exec("DROP TABLE tClients");
  db.Insert("tVehiclesVantel", {{"idtVO", "82"}, {"idClient", "417"}, {"Immatriculation", "A"}});
  SpoolDocument doc;
  doc.sImmatriculation = "A";
  auto store = OpenDocumentStore(db.path());
  try {
    CheckVehicleAndCustomer(doc, *store);
    // Without this line, a check that returned normally would skip the handler and the test would
    // pass.
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    // The database's own message has to arrive unchanged, with nothing added around it.
    EXPECT_STREQ(e.what(), "no such table: tClients");
  }
}

}  // namespace
}  // namespace scan
