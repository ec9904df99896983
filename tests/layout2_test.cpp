#include "spool/Layout2.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/Pipeline.h"
#include "spool/CustomerBlock.h"
#include "spool/LineReader.h"
#include "spool/Totals.h"

namespace scan {
namespace {

const std::string kSign = " N\xF8";

// One printed line: each text placed at its 1-based column, blanks between.
std::string Row(std::initializer_list<std::pair<long, std::string>> texts) {
  std::string line;
  for (const auto& [col, text] : texts) {
    if (line.size() < static_cast<size_t>(col - 1)) line.resize(col - 1, ' ');
    line.replace(col - 1, text.size(), text);
  }
  return line;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A layout "2" document as the customer block leaves it: the reference
// text captured, the working text at the line after the town line.
SpoolDocument AfterCustomerBlock(const std::string& reference, const std::string& rest) {
  SpoolDocument doc;
  doc.TypeDMS = "2";
  doc.LeftColumnText = reference;
  doc.Working.Assign(rest);
  return doc;
}

// A vehicle line, columns counted from its first printed byte.
const std::string kVehicle = std::string("PEUGEOT   ") + "3008 GT    " + " " + "AB-123-CD  " +
                             "VF3MCYHZRLS012345 " + "15/06/2021  GAZOLE  " + "    45120 ";

TEST(ReadLayout2Fields, WorkedExample) {
  const std::string vat = Row({{45, "FR45987654321"}});
  const std::string type = Row({{3, "*** FACTURE ***"}});
  const std::string X = "  VENTE VEHICULE D'OCCASION  ";
  const std::string vehicle = "    " + kVehicle;
  SpoolDocument doc = AfterCustomerBlock("004512 8812 ACHAT VO 23074 1 14/03/2024",
                                         Lines({vat, type, X, "", "   ", vehicle, "AFTER"}));
  EXPECT_TRUE(ReadLayout2Fields(doc));

  EXPECT_EQ(doc.nClient, "004512");
  EXPECT_EQ(doc.DateDocument, "14/03/24");
  EXPECT_EQ(doc.sCategorie, "Vehicules");
  EXPECT_EQ(doc.nOrdre, "8812");
  EXPECT_EQ(doc.nTVA, "FR45987654321");
  const std::string title = "FACTURE" + kSign + "23074 du 14/03/24";
  EXPECT_EQ(doc.DocumentTitle, title);
  EXPECT_EQ(doc.sMarque, "PEUGEOT");
  EXPECT_EQ(doc.sModele, "3008 GT");
  EXPECT_EQ(doc.sImmatriculation, "AB123CD");
  EXPECT_EQ(doc.sChassis, "VF3MCYHZRLS012345");
  EXPECT_EQ(doc.KMS, "45120");
  EXPECT_EQ(doc.sConseiller, "");
  EXPECT_EQ(doc.sMemo, vehicle + " - " + " - " + " - " + "VENTE VEHICULE D'OCCASION - " + title);
  // The vehicle line stays for the totals.
  EXPECT_EQ(CurrentLine(doc), vehicle);
}

TEST(ReadLayout2Fields, ReferenceText) {
  struct Case {
    std::string reference;
    std::string nClient, DateDocument, sCategorie, nOrdre, number;
  };
  const std::vector<Case> cases = {
      {"004512 8812 ACHAT VO 23074 1 14/03/2024", "004512", "14/03/24", "Vehicules", "8812",
       "23074"},
      {"004512 8812 23074 1 14/03/2024", "004512", "14/03/24", "", "8812", "23074"},
      {"004512 ACHAT VO 8812 23074 1 01/02/2023", "004512", "01/02/23", "Vehicules", "8812",
       "23074"},
      // No marker: no date, and nothing between customer number and date.
      {"004512 8812 ACHAT VO 23074 14/03/2024", "004512", "", "", "", ""},
      // The marker right after the customer number.
      {"004512 1 14/03/2024", "004512", "14/03/24", "", "", ""},
      {"004512 23074 1 14/03/2024", "004512", "14/03/24", "", "", "23074"},
      // Twenty bytes from the blank that ends the order number.
      {"004512 88 ABCDEFGHIJKLMNOPQRSTU 1 01/02/2023", "004512", "01/02/23", "", "88",
       "ABCDEFGHIJKLMNOPQRS"},
      {"004512 8812 23074 1 14\\03\\2024", "004512", "14/03/2024", "", "8812", "23074"},
      {"004512 8812 23074 1 20/12/2020", "004512", "20/12/20", "", "8812", "23074"},
      {"0045", "0045", "", "", "", ""},
      // Byte 7 already belongs to the order number.
      {"0045128812 23074 1 14/03/2024", "004512", "14/03/24", "", "8812", "23074"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    // No type line follows: the stage ends after looking for it.
    SpoolDocument doc = AfterCustomerBlock(c.reference, Lines({"", "", "  "}));
    EXPECT_TRUE(ReadLayout2Fields(doc));
    EXPECT_EQ(doc.nClient, c.nClient);
    EXPECT_EQ(doc.DateDocument, c.DateDocument);
    EXPECT_EQ(doc.sCategorie, c.sCategorie);
    EXPECT_EQ(doc.nOrdre, c.nOrdre);
    EXPECT_EQ(doc.DocumentTitle, kSign + c.number + " du " + c.DateDocument);
    EXPECT_EQ(doc.sMemo, c.reference);
  }
}

TEST(ReadLayout2Fields, TypeLine) {
  const std::string ref = "004512 8812 23074 1 14/03/2024";
  const std::string title = kSign + "23074 du 14/03/24";
  const std::string vat = Row({{45, "FR45987654321"}});
  const std::string blank = Row({{60, ""}});
  const std::string rightOnly = Row({{45, "SERVICE CLIENT"}});
  const std::string type = Row({{3, "** FACTURE **"}, {100, "Page 1"}});
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string nTVA, DocumentTitle, sMemo, lineLeft;
  };
  const std::vector<Case> cases = {
      {"type line right after the town line",
       {type, "X"},
       "",
       "FACTURE" + title,
       "X - FACTURE" + title,
       "X"},
      {"VAT line, then type line",
       {vat, type, "X"},
       "FR45987654321",
       "FACTURE" + title,
       "X - FACTURE" + title,
       "X"},
      {"VAT line, blank line, type line",
       {vat, blank, type, "X"},
       "FR45987654321",
       "FACTURE" + title,
       "X - FACTURE" + title,
       "X"},
      {"blank line, type line",
       {blank, type, "X"},
       "",
       "FACTURE" + title,
       "X - FACTURE" + title,
       "X"},
      {"VAT line, then right column only",
       {vat, rightOnly, type},
       "FR45987654321",
       title,
       ref,
       rightOnly},
      {"blank line, then right column only", {blank, rightOnly, type}, "", title, ref, rightOnly},
      {"two blank lines", {blank, "", type}, "", title, ref, ""},
      {"VAT line, two blank lines", {vat, blank, "", type}, "FR45987654321", title, ref, ""},
      {"hyphens and asterisks removed",
       {Row({{1, "*** PRO-FORMA ***"}}), "X"},
       "",
       "PROFORMA" + title,
       "X - PROFORMA" + title,
       "X"},
      {"type text cut to 35 bytes",
       {Row({{1, "DUPLICATA / FACTURE DE PIECES DE RECHANGE"}}), "X"},
       "",
       "DUPLICATA / FACTURE DE PIECES DE RE" + title,
       "X - DUPLICATA / FACTURE DE PIECES DE RE" + title,
       "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = c.lines;
    lines.push_back("AFTER");
    SpoolDocument doc = AfterCustomerBlock(ref, Lines(lines));
    EXPECT_TRUE(ReadLayout2Fields(doc));
    EXPECT_EQ(doc.nTVA, c.nTVA);
    EXPECT_EQ(doc.DocumentTitle, c.DocumentTitle);
    if (c.lineLeft == "X") {
      // The run after X reads on to the first non-blank line.
      EXPECT_EQ(doc.sMemo, "AFTER - " + c.sMemo);
      EXPECT_EQ(CurrentLine(doc), "AFTER");
    } else {
      EXPECT_EQ(doc.sMemo, c.sMemo);
      EXPECT_EQ(CurrentLine(doc), c.lineLeft);
    }
  }
}

// The first non-blank line after X is read by its place: the vehicle at
// the third (columns counted after its leading blanks), the adviser at the
// sixth (columns as printed). Blank lines before it may hold a form feed.
TEST(ReadLayout2Fields, LineAfterX) {
  const std::string vehicle = "   \t" + kVehicle;
  const std::string adviser = Row({{4, "VOTRE CONSEILLER :"}, {35, "M. KLEIN ANTOINE"}});
  struct Case {
    int place;
    std::string line;
    std::string sMarque, sChassis, KMS, sConseiller;
  };
  std::vector<Case> cases = {
      {3, vehicle, "PEUGEOT", "VF3MCYHZRLS012345", "45120", ""},
      {6, adviser, "", "", "", "M. KLEIN ANTOINE"},
      // Whatever stands there is read by its place.
      {3, adviser, "VOTRE CONS", "KLEIN ANTOINE", "", ""},
      {6, vehicle, "", "", "", "D  VF3MCYHZRLS012345 1"},
  };
  for (int place : {1, 2, 4, 5, 7})
    for (const std::string& line : {vehicle, adviser})
      cases.push_back({place, line, "", "", "", ""});

  for (const Case& c : cases) {
    SCOPED_TRACE("place " + std::to_string(c.place) + ": " + c.line);
    std::vector<std::string> lines = {Row({{1, "FACTURE"}}), "X"};
    for (int k = 1; k < c.place; ++k) lines.push_back(k % 2 ? "" : "\f");
    lines.push_back(c.line);
    SpoolDocument doc = AfterCustomerBlock("004512 8812 23074 1 14/03/2024", Lines(lines));
    EXPECT_TRUE(ReadLayout2Fields(doc));

    EXPECT_EQ(doc.sMarque, c.sMarque);
    EXPECT_EQ(doc.sChassis, c.sChassis);
    EXPECT_EQ(doc.KMS, c.KMS);
    EXPECT_EQ(doc.sConseiller, c.sConseiller);
    std::string memo = c.line;
    for (int k = 0; k < c.place; ++k) memo += " - ";
    EXPECT_EQ(doc.sMemo, memo + "X - FACTURE" + kSign + "23074 du 14/03/24");
    EXPECT_EQ(CurrentLine(doc), c.line);
  }
}

// Every field of the vehicle line up to its last column, nothing blank
// between them: a column read one off shows.
TEST(ReadLayout2Fields, VehicleLineEveryColumnFilled) {
  const std::string vehicle = "MARQUE7890" "MODELE78901" "#" "AB-123-CD-X" "CHASSIS89012345678" +
                              std::string(20, '#') + "KMS4567890" + "#END";
  SpoolDocument doc = AfterCustomerBlock("004512 8812 23074 1 14/03/2024",
                                         Lines({"FACTURE", "X", "", "", " \t " + vehicle}));
  EXPECT_TRUE(ReadLayout2Fields(doc));
  EXPECT_EQ(doc.sMarque, "MARQUE7890");
  EXPECT_EQ(doc.sModele, "MODELE78901");
  EXPECT_EQ(doc.sImmatriculation, "AB123CDX");
  EXPECT_EQ(doc.sChassis, "CHASSIS89012345678");
  EXPECT_EQ(doc.KMS, "KMS4567890");
}

TEST(ReadLayout2Fields, BlankLineX) {
  SpoolDocument doc = AfterCustomerBlock("004512 8812 23074 1 14/03/2024",
                                         Lines({"FACTURE", "    ", "", "", kVehicle}));
  EXPECT_TRUE(ReadLayout2Fields(doc));
  EXPECT_EQ(doc.sMemo,
            kVehicle + " - " + " - " + " - " + " - FACTURE" + kSign + "23074 du 14/03/24");
  EXPECT_EQ(doc.sMarque, "PEUGEOT");
}

// When the text ends during the run after X, the stage ends there and the
// totals read nothing.
TEST(ReadLayout2Fields, TextRunsOutAfterX) {
  struct Case {
    std::string name, rest;
    std::string sMemo;
  };
  const std::string title = "FACTURE" + kSign + "23074 du 14/03/24";
  const std::vector<Case> cases = {
      {"blank lines, then nothing", Lines({"FACTURE", "X", "", "  "}),
       std::string(" - ") + " - " + " - " + "X - " + title},
      {"blank line, then an unterminated piece", Lines({"FACTURE", "X", ""}) + "   12345,00",
       std::string(" - ") + " - " + "X - " + title},
      {"vehicle line without line end", Lines({"FACTURE", "X", "", ""}) + kVehicle,
       std::string(" - ") + " - " + " - " + "X - " + title},
      // X itself unterminated reads as an empty line.
      {"X is the last line", Lines({"FACTURE"}) + "X", std::string(" - ") + " - " + title},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpoolDocument doc = AfterCustomerBlock("004512 8812 23074 1 14/03/2024", c.rest);
    EXPECT_TRUE(ReadLayout2Fields(doc));
    EXPECT_EQ(doc.sMemo, c.sMemo);
    EXPECT_EQ(doc.sMarque, "");
    EXPECT_EQ(doc.KMS, "");
    EXPECT_FALSE(HoldsLineEnd(doc));
    ReadTotals(doc);
    EXPECT_EQ(doc.MtPieces, "");
    EXPECT_EQ(doc.MtPrestations, "");
  }
}

// A long run of blank lines stays linear.
TEST(ReadLayout2Fields, LongBlankRun) {
  std::string rest = Lines({"FACTURE", "X"});
  for (int k = 0; k < 200000; ++k) rest += "    \r\n";
  rest += "LAST\r\n";
  SpoolDocument doc = AfterCustomerBlock("004512 8812 23074 1 14/03/2024", rest);
  EXPECT_TRUE(ReadLayout2Fields(doc));
  EXPECT_EQ(doc.sMemo.size(), 4 + 3 * 200001 + std::string("X - FACTURE N\xF8").size() + 17);
  EXPECT_EQ(CurrentLine(doc), "LAST");
}

// A vehicle sale printed by the car maker's dealer system, read by every
// parsing stage in order.
TEST(Layout2Document, VehicleSaleInvoice) {
  SpoolDocument doc;
  doc.SpoolPath = std::string(SPOOLSCAN_TEST_DATA) + "/layout2/facture_vo.spl";
  ReadSpoolFile(doc);
  ASSERT_TRUE(DetectLayout(doc));
  EXPECT_EQ(doc.TypeDMS, "2");
  ASSERT_TRUE(ReadCustomerBlock(doc));
  ASSERT_TRUE(ReadLayout2Fields(doc));
  const std::string vehicle = "    " + kVehicle;
  EXPECT_EQ(CurrentLine(doc), vehicle);
  const std::string title = "FACTURE" + kSign + "23074 du 14/03/24";
  EXPECT_EQ(doc.DocumentTitle, title);
  EXPECT_EQ(doc.DateDocument, "14/03/24");
  ReadTotals(doc);
  ParseDocumentTitle(doc);
  CutDocumentNumber(doc);

  EXPECT_EQ(doc.sFichier, "facture_vo.spl");
  EXPECT_EQ(doc.sClient, "M. DUPONT JEAN-PIERRE");
  EXPECT_EQ(doc.sAdresse1, "14 RUE DU MOULIN");
  EXPECT_EQ(doc.sAdresse2, "BATIMENT C");
  EXPECT_EQ(doc.Adresse3, "");
  EXPECT_EQ(doc.sCP, "67200");
  EXPECT_EQ(doc.sVille, "STRASBOURG");

  EXPECT_EQ(doc.nClient, "004512");
  EXPECT_EQ(doc.nOrdre, "8812");
  EXPECT_EQ(doc.sCategorie, "Vehicules");
  EXPECT_EQ(doc.nTVA, "FR45987654321");
  EXPECT_EQ(doc.sMarque, "PEUGEOT");
  EXPECT_EQ(doc.sModele, "3008 GT");
  EXPECT_EQ(doc.sImmatriculation, "AB123CD");
  EXPECT_EQ(doc.sChassis, "VF3MCYHZRLS012345");
  EXPECT_EQ(doc.KMS, "45120");
  EXPECT_EQ(doc.sConseiller, "");
  EXPECT_EQ(doc.sMemo, vehicle + " - " + " - " + " - " +
                           "VENTE VEHICULE D'OCCASION - COMMANDE 8812                VENDEUR : "
                           "M. KLEIN - " +
                           title);

  EXPECT_EQ(doc.HT, "15250.00");
  EXPECT_EQ(doc.TTC, "18300.00");
  EXPECT_EQ(doc.MtPieces, "250.00");
  EXPECT_EQ(doc.MtPrestations, "0.00");

  EXPECT_EQ(doc.TypeDocument, "FACTURE");
  EXPECT_EQ(doc.DateDocument, "14/03/24");
  EXPECT_EQ(doc.DocumentNumberText, "23074");
  EXPECT_EQ(doc.DocumentTitle, "23074");

  // Never printed in this layout.
  for (const std::string* empty :
       {&doc.sAtelier, &doc.email, &doc.nPolice, &doc.sType, &doc.sMoteur, &doc.MEC,
        &doc.DateEntree, &doc.sCNIT, &doc.nTelephone1, &doc.nTelephone2}) {
    EXPECT_EQ(*empty, "");
  }
}

}  // namespace
}  // namespace scan
