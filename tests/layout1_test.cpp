#include "spool/Layout1.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Pipeline.h"
#include "loyalty/ParameterDocument.h"
#include "spool/CustomerBlock.h"
#include "spool/LineReader.h"
#include "support/Files.h"

namespace scan {
namespace {

using test::TempDir;
using test::WriteFile;

// A printed line: each text starting at its 1-based column.
std::string At(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string line;
  for (const auto& [column, text] : parts) {
    if (line.size() < static_cast<size_t>(column - 1)) line.resize(column - 1, ' ');
    line += text;
  }
  return line;
}

// Each line ended by CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

std::string Vehicle(const std::string& type, const std::string& chassis, const std::string& mec,
                    const std::string& engine, const std::string& group, const std::string& kms) {
  return At({{1, type}, {20, chassis}, {40, mec}, {52, engine}, {66, group}, {89, kms}});
}

const std::string kTitle = "FACTURE N\xF8 742/1 du 15/03/09";
const std::string kPage = At({{70, "PAGE : 1"}});
const std::string kVehicle = Vehicle("RENAULT CLIO III", "VF1BR1B0H12345678", "12/03/2006",
                                     "K9K 1.5 DCI", "AB-123-CD 12/03/09", "87450");
const std::string kModel = At({{8, "CLIO III 1.5 DCI 85 EXPRESSION"}});

class Layout1 : public ::testing::Test {
 protected:
  std::unique_ptr<ParameterDocument> Params(const std::string& xml) {
    WriteFile(dir_ / "p.xml", xml);
    return LoadParameterDocument(dir_ / "p.xml");
  }
  const ParameterDocument& NoExclusions() {
    if (!plain_) plain_ = Params("<document/>");
    return *plain_;
  }

  // The stage on a working text that begins at the title line.
  SpoolDocument Read(const std::string& text, bool* ok = nullptr) {
    return Read(text, NoExclusions(), ok);
  }
  SpoolDocument Read(const std::string& text, const ParameterDocument& params, bool* ok = nullptr) {
    SpoolDocument doc;
    doc.TypeDMS = "1";
    doc.Working.Assign(text);
    const bool result = ReadLayout1Fields(doc, params);
    if (ok != nullptr) *ok = result;
    return doc;
  }

  // A document with the given labelled lines between the title and the page line.
  SpoolDocument WithLabels(const std::vector<std::string>& labelled,
                           const std::string& title = kTitle) {
    std::vector<std::string> lines{title};
    lines.insert(lines.end(), labelled.begin(), labelled.end());
    lines.insert(lines.end(), {kPage, kVehicle, kModel});
    return Read(Lines(lines));
  }

  TempDir dir_;
  std::unique_ptr<ParameterDocument> plain_;
};

TEST_F(Layout1, InvoiceFromTheSpooler) {
  const std::string data = SPOOLSCAN_TEST_DATA "/layout1/";
  const std::string bytes = test::ReadFile(data + "facture-742.spl");
  ASSERT_NE(bytes.find("\f"), std::string::npos);
  ASSERT_NE(bytes.find("N\xF8 742/1"), std::string::npos);
  for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
    ASSERT_EQ(bytes[at - 1], '\r') << "line end at " << at;

  auto params = LoadParameterDocument(data + "MotrelParams.xml");
  SpoolDocument doc;
  doc.Working.Assign(bytes);
  ASSERT_TRUE(DetectLayout(doc));
  EXPECT_EQ(doc.TypeDMS, "1");
  ASSERT_TRUE(ReadCustomerBlock(doc));
  ASSERT_TRUE(ReadLayout1Fields(doc, *params));

  EXPECT_EQ(doc.sClient, "MONSIEUR JEAN MARTIN");
  EXPECT_EQ(doc.sAdresse1, "12 RUE DES LILAS");
  EXPECT_EQ(doc.sAdresse2, "RESIDENCE LES PINS");
  EXPECT_EQ(doc.Adresse3, "BATIMENT B");
  EXPECT_EQ(doc.sCP, "49100");
  EXPECT_EQ(doc.sVille, "ANGERS");

  EXPECT_EQ(doc.DocumentTitle, "FACTURE N\xF8 742/1 du 15/03/09" + std::string(31, ' ') +
                                   "EUROS  06 12 34 56 78 / 02 41 11 22 33");
  EXPECT_EQ(doc.nOrdre, "58231");
  EXPECT_EQ(doc.sCategorie, "MECA");
  EXPECT_EQ(doc.sAtelier, "ANGERS");
  EXPECT_EQ(doc.email, "jean.martin@orange.fr");  // "Jean.martin@" in the list never matches
  EXPECT_EQ(doc.nClient, "104233");
  EXPECT_EQ(doc.nTVA, "FR12345678901");
  EXPECT_EQ(doc.nPolice, "POL-778812");
  EXPECT_EQ(doc.nTelephone1, "02 41 11 22 33");
  EXPECT_EQ(doc.nTelephone2, "06 12 34 56 78");
  EXPECT_EQ(doc.sConseiller, "DUPONT PIERRE");

  const std::string vehicle =
      "RENAULT CLIO III   VF1BR1B0H12345678   12/03/2006  K9K 1.5 DCI   AB-123-CD 12/03/09     "
      "87 450     VN";
  EXPECT_EQ(doc.sMemo, vehicle);
  EXPECT_EQ(doc.sMarque, "RENAULT");
  EXPECT_EQ(doc.sType, "CLIO III");
  EXPECT_EQ(doc.sChassis, "VF1BR1B0H12345678");
  EXPECT_EQ(doc.MEC, "12/03/2006");
  EXPECT_EQ(doc.sMoteur, "K9K 1.5 DCI");
  EXPECT_EQ(doc.DateEntree, "12/03/09");
  EXPECT_EQ(doc.sImmatriculation, "AB123CD");
  EXPECT_EQ(doc.sCNIT, "");
  EXPECT_EQ(doc.KMS, "87 450");
  EXPECT_EQ(doc.sModele, "CLIO III 1.5 DCI 85 EXPRESSION");

  // The totals are read from the second page's model line on.
  const size_t secondPage = bytes.find("PAGE : 2");
  const size_t model = bytes.find("       CLIO III", secondPage);
  EXPECT_EQ(doc.Working.View(), std::string_view(bytes).substr(model));
}

TEST_F(Layout1, OrderGroup) {
  struct Case {
    std::optional<std::string> group;  // none: no order label
    std::string nOrdre, sCategorie, sAtelier;
  };
  const std::vector<Case> cases = {
      {"58231", "58231", "n.a.", "n.a."},
      {"58231 MECA/ANGERS", "58231", "MECA", "ANGERS"},
      {"58231 MECA", "58231", "MECA", "n.a."},
      {"58231 /ANGERS", "58231", "", "ANGERS"},
      {"58231 MECA/", "58231", "MECA", ""},
      {"58231   MECA / ANGERS", "58231", "MECA", "ANGERS"},
      {"58231 MECA/ST JEAN/NORD", "58231", "MECA", "ST JEAN/NORD"},
      {"58231/A B", "58231/A", "B", "n.a."},
      {"", "", "n.a.", "n.a."},
      {std::nullopt, "", "n.a.", "n.a."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group.value_or("(no label)"));
    std::vector<std::string> lines;
    if (c.group) lines.push_back("NUMERO D'ORDRE : " + *c.group);
    const SpoolDocument doc = WithLabels(lines);
    EXPECT_EQ(doc.nOrdre, c.nOrdre);
    EXPECT_EQ(doc.sCategorie, c.sCategorie);
    EXPECT_EQ(doc.sAtelier, c.sAtelier);
  }
}

TEST_F(Layout1, EmailFromItsTwoPlaces) {
  struct Case {
    const char* name;
    std::string first;   // columns 57 on of the order line
    std::string second;  // columns 58 on of a line of 17 blanks
    std::string email;
  };
  const std::vector<Case> cases = {
      {"first place, lower-cased", "JEAN.MARTIN@ORANGE.FR", "", "jean.martin@orange.fr"},
      {"first place wins", "a@b.cd", "autre@orange.fr", "a@b.cd"},
      {"second place", "", "Marie.Dupont@Free.FR", "marie.dupont@free.fr"},
      {"first fails, second not read", "JEAN@ORANGE", "autre@orange.fr", ""},
      {"second fails", "", "pas une adresse", ""},
      {"two addresses", "a@b.fr;c@d.fr", "", ""},
      {"neither", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpoolDocument doc = WithLabels({
        At({{1, "NUMERO D'ORDRE : 58231 MECA/ANGERS"}, {57, c.first}}),
        At({{1, "NUMERO CLIENT  : 104233"}}),
        At({{18, "REMARQUE"}, {58, c.second}}),
    });
    EXPECT_EQ(doc.email, c.email);
    EXPECT_EQ(doc.nOrdre, "58231");
  }

  // The second place is the first line after the title line that begins
  // with 17 blanks, whatever it holds at columns 58 on.
  const SpoolDocument doc = WithLabels({
      At({{1, "NUMERO D'ORDRE : 58231"}}),
      At({{18, "REMARQUE"}}),
      At({{18, "AUTRE"}, {58, "marie@free.fr"}}),
  });
  EXPECT_EQ(doc.email, "");
}

TEST_F(Layout1, EmailExclusionByPrefix) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::optional<std::string>>> prefixes;  // none: no list
    std::string email;
  };
  const std::string address = "jean.martin@orange.fr";
  const std::vector<Case> cases = {
      {"no list", std::nullopt, address},
      {"no match", {{"noreply@", "atelier@"}}, address},
      {"second row matches", {{"noreply@", "jean."}}, ""},
      {"whole address", {{"jean.martin@orange.fr"}}, ""},
      {"longer than the address", {{"jean.martin@orange.fr.x"}}, address},
      {"a capital never matches", {{"Jean.martin@"}}, address},
      {"empty prefix clears every address", {{"noreply@", ""}}, ""},
      {"row without its prefix clears too", {{"noreply@", std::nullopt}}, ""},
      {"prefix elsewhere in the address", {{"orange.fr"}}, address},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string xml = "<document>";
    if (c.prefixes) {
      xml += "<ListExcludeMailS>";
      for (const auto& p : *c.prefixes)
        xml += p ? "<ListExcludeMail><ExclMail>" + *p + "</ExclMail></ListExcludeMail>"
                 : "<ListExcludeMail/>";
      xml += "</ListExcludeMailS>";
    }
    xml += "</document>";
    auto params = Params(xml);
    const std::string text =
        Lines({kTitle, At({{1, "NUMERO D'ORDRE : 58231"}, {57, "JEAN.MARTIN@ORANGE.FR"}}), kPage,
               kVehicle, kModel});
    EXPECT_EQ(Read(text, *params).email, c.email);
  }
}

TEST_F(Layout1, CustomerPolicyAndVat) {
  struct Case {
    std::string group;
    std::string nClient, nTVA;
  };
  const std::vector<Case> cases = {
      {"104233 N\xF8 TVA CLIENT : FR12345678901", "104233", "FR12345678901"},
      {"104233", "104233", ""},
      {"104233 TVA CLIENT : FR123", "104233 TVA CLIENT : FR123", ""},
      {"104233 N\xF8 999", "104233 N\xF8 999", ""},
      // " N" is taken wherever it first stands.
      {"104 NORD TVA CLIENT : FR9", "104", ": FR9"},
      {"104233 N\xF8 TVA CLIENT :", "104233", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    const SpoolDocument doc =
        WithLabels({"NUMERO CLIENT  : " + c.group, "NUMERO POLICE  : POL-778812"});
    EXPECT_EQ(doc.nClient, c.nClient);
    EXPECT_EQ(doc.nTVA, c.nTVA);
    EXPECT_EQ(doc.nPolice, "POL-778812");
  }
  const SpoolDocument none = WithLabels({"NUMERO CLIENT : 104233", "NUMERO POLICE : 1"});
  EXPECT_EQ(none.nClient, "");
  EXPECT_EQ(none.nPolice, "");
}

TEST_F(Layout1, Telephones) {
  struct Case {
    const char* name;
    std::optional<std::string> afterEuros;  // none: no "EUROS" in the title
    std::string customerLine;               // columns 57 on of the customer line
    std::string home, mobile;
  };
  const std::vector<Case> cases = {
      {"home then mobile", "0241000000 / 0612345678", "", "0241000000", "0612345678"},
      {"mobile then home swap", "0612345678 / 0241000000", "", "0241000000", "0612345678"},
      {"single mobile", "07 12 34 56 78", "", "", "07 12 34 56 78"},
      {"single home", "02.41.00.00.00", "", "02.41.00.00.00", ""},
      {"two mobiles", "0612345678/0712345678", "", "0612345678", "0712345678"},
      {"two homes", "0241000000/0243000000", "", "0241000000", "0243000000"},
      {"same home twice", "0241000000 / 0241000000", "", "0241000000", ""},
      {"same mobile twice", "0612345678 / 0612345678", "", "", "0612345678"},
      {"mobile after an empty first", "/ 0612345678", "", "", "0612345678"},
      {"EUROS at the end", "", "0612345678 / 0241000000", "0241000000", "0612345678"},
      {"no EUROS", std::nullopt, "02 41 00 00 00", "02 41 00 00 00", ""},
      {"title wins", "0241000000", "0299999999", "0241000000", ""},
      {"nowhere", std::nullopt, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string title =
        c.afterEuros ? At({{1, kTitle}, {60, "EUROS"}, {67, *c.afterEuros}}) : kTitle;
    const SpoolDocument doc =
        WithLabels({At({{1, "NUMERO CLIENT  : 104233"}, {57, c.customerLine}})}, title);
    EXPECT_EQ(doc.nTelephone1, c.home);
    EXPECT_EQ(doc.nTelephone2, c.mobile);
  }
}

TEST_F(Layout1, Adviser) {
  struct Case {
    std::vector<std::string> lines;
    std::string sConseiller;
  };
  const std::vector<Case> cases = {
      {{"VENDEUR : LEROY", "CONSEILLER SAV : DUPONT"}, "DUPONT"},
      {{"VENDEUR : LEROY", "VENDEUR        : MARTIN"}, "LEROY"},
      {{"VENDEUR        : MARTIN"}, "MARTIN"},
      {{"CONSEILLER SAV :", "VENDEUR : LEROY"}, "LEROY"},
      {{"CONSEILLER : DUPONT"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sConseiller);
    EXPECT_EQ(WithLabels(c.lines).sConseiller, c.sConseiller);
  }
}

TEST_F(Layout1, LabelsAreReadFromTheTitleLineOn) {
  // Labels in the page header and the customer block are above the title
  // line; a label printed twice below it is read at its first place, even
  // on a later page.
  const std::string text =
      Lines({"GARAGE DU MAINE  NUMERO CLIENT  : 999999  CONSEILLER SAV : HEADER",
             std::string(30, ' '), At({{41, "MONSIEUR JEAN MARTIN"}}),
             At({{41, "12 RUE DES LILAS"}}), At({{41, "NUMERO POLICE  : 888"}}), "",
             At({{41, "49100 ANGERS"}}), kTitle, "NUMERO D'ORDRE : 58231", kPage, kVehicle, kModel,
             "\fGARAGE DU MAINE", "NUMERO CLIENT  : 104233", "NUMERO D'ORDRE : 77777",
             At({{70, "PAGE : 2"}}), kVehicle, kModel});
  SpoolDocument doc;
  doc.Working.Assign(text);
  ASSERT_TRUE(DetectLayout(doc));
  ASSERT_TRUE(ReadCustomerBlock(doc));
  ASSERT_EQ(doc.sClient, "MONSIEUR JEAN MARTIN");
  ASSERT_TRUE(ReadLayout1Fields(doc, NoExclusions()));
  EXPECT_EQ(doc.nClient, "104233");
  EXPECT_EQ(doc.nPolice, "");
  EXPECT_EQ(doc.sConseiller, "");
  EXPECT_EQ(doc.nOrdre, "58231");
  EXPECT_EQ(doc.sModele, "CLIO III 1.5 DCI 85 EXPRESSION");
}

TEST_F(Layout1, RegistrationGroup) {
  struct Case {
    std::string group;
    std::string DateEntree, sImmatriculation, sCNIT;
  };
  const std::vector<Case> cases = {
      {"AB-123-CD 12/03/09", "12/03/09", "AB123CD", ""},
      {"12/03/09", "12/03/09", "", ""},
      {"M10ABCDE1234 12/03/09", "12/03/09", "", "M10ABCDE1234"},
      {"AB-12-CD-45 12/03/09", "12/03/09", "AB12CD45", ""},
      {"AB-123-CD M1-0ABC", "", "AB123CD", "M1-0ABC"},
      {"AB-123-CD  M10ABC", "", "AB123CD", "M10ABC"},
      {"AB-123-CD", "", "AB123CD", ""},
      {"123456789", "", "123456789", ""},
      {"M10ABCDE1234", "", "", "M10ABCDE1234"},
      {"AB-12-34-56-78", "", "", "AB12345678"},
      {"AB-123-CD 31/02/09", "", "AB123CD", "31/02/09"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    const SpoolDocument doc = Read(
        Lines({kTitle, kPage, Vehicle("RENAULT CLIO", "VF1", "", "", c.group, "1000"), kModel}));
    EXPECT_EQ(doc.DateEntree, c.DateEntree);
    EXPECT_EQ(doc.sImmatriculation, c.sImmatriculation);
    EXPECT_EQ(doc.sCNIT, c.sCNIT);
    EXPECT_EQ(doc.KMS, "1000");
  }
}

TEST_F(Layout1, VehicleLineColumns) {
  struct Case {
    const char* name;
    std::string line;
    std::string sMarque, sType, sChassis, MEC, sMoteur, sImmatriculation, KMS;
  };
  const std::vector<Case> cases = {
      {"whole line", kVehicle, "RENAULT", "CLIO III", "VF1BR1B0H12345678", "12/03/2006",
       "K9K 1.5 DCI", "AB123CD", "87450"},
      {"type alone", "RENAULT CLIO III", "RENAULT", "CLIO III", "", "", "", "", ""},
      {"18 characters", "RENAULT CLIO III X", "RENAULT", "CLIO III X", "", "", "", "", ""},
      {"column 19 in both", "ABCDEFGHIJKLMNOPQRS", "", "ABCDEFGHIJKLMNOPQRS", "S", "", "", "", ""},
      {"cut in the date", At({{1, "PEUGEOT 308"}, {20, "VF3"}, {40, "12/03"}}), "PEUGEOT", "308",
       "VF3", "12/03", "", "", ""},
      {"column 39 belongs to nothing", At({{20, "VF3"}, {39, "Z12/03/2006"}}), "", "", "VF3",
       "12/03/2006", "", "", ""},
      {"make columns blank", At({{10, "CLIO III"}}), "", "CLIO III", "", "", "", "", ""},
      {"type without blank", "TWINGO", "", "TWINGO", "", "", "", "", ""},
      {"past column 98", At({{89, "1234567890"}, {99, "KM"}}), "", "", "", "", "", "",
       "1234567890"},
      {"blanks", std::string(100, ' '), "", "", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpoolDocument doc = Read(Lines({kTitle, kPage, c.line, kModel}));
    EXPECT_EQ(doc.sMemo, c.line);
    EXPECT_EQ(doc.sMarque, c.sMarque);
    EXPECT_EQ(doc.sType, c.sType);
    EXPECT_EQ(doc.sChassis, c.sChassis);
    EXPECT_EQ(doc.MEC, c.MEC);
    EXPECT_EQ(doc.sMoteur, c.sMoteur);
    EXPECT_EQ(doc.sImmatriculation, c.sImmatriculation);
    EXPECT_EQ(doc.KMS, c.KMS);
    EXPECT_EQ(doc.sModele, "CLIO III 1.5 DCI 85 EXPRESSION");
  }
}

TEST_F(Layout1, FindingTheVehicleLine) {
  struct Case {
    const char* name;
    std::string text;
    bool goesOn;
    std::string sMemo, sModele;
  };
  const std::string model2 = At({{8, "MEGANE"}});
  const std::vector<Case> cases = {
      {"no page line: the title line", Lines({kTitle, kModel}), true, kTitle,
       "CLIO III 1.5 DCI 85 EXPRESSION"},
      {"empty title line", Lines({"", "", kVehicle, kModel}), true, kVehicle,
       "CLIO III 1.5 DCI 85 EXPRESSION"},
      {"past the last page line",
       Lines({kTitle, kPage, kVehicle, kModel, "\f" + At({{70, "PAGE : 2"}}), "", "", "PEUGEOT 308",
              model2}),
       true, "PEUGEOT 308", "MEGANE"},
      {"page label opening the title line", Lines({"PAGE : 1", kVehicle, kModel}), true, kVehicle,
       "CLIO III 1.5 DCI 85 EXPRESSION"},
      {"page label inside a line", Lines({kTitle, "SUITE PAGE : 2 ET FIN", kVehicle, kModel}), true,
       kVehicle, "CLIO III 1.5 DCI 85 EXPRESSION"},
      // The model is then read from the real vehicle line.
      {"a line of blanks is the vehicle line", Lines({kTitle, kPage, "    ", kVehicle, kModel}),
       true, "    ", "CLIO III   VF1BR1B0H12345678"},
      {"a form feed line is not empty", Lines({kTitle, kPage, "\f", kVehicle}), true, "\f",
       "CLIO III   VF1BR1B0H12345678"},
      {"page line after a NUL is not seen",
       Lines({kTitle, kPage, kVehicle, kModel}) + std::string("\0", 1) +
           Lines({"PAGE : 2", "PEUGEOT 308", model2}),
       true, kVehicle, "CLIO III 1.5 DCI 85 EXPRESSION"},
      {"vehicle line last", Lines({kTitle, kPage, kVehicle}), true, kVehicle, ""},
      {"model line without line end", Lines({kTitle, kPage, kVehicle}) + kModel, true, kVehicle,
       ""},
      {"page line is the last, without line end", Lines({kTitle}) + kPage, false, "", ""},
      {"only empty lines after the page line", Lines({kTitle, kPage, "", ""}), false, "", ""},
      {"vehicle line without line end", Lines({kTitle, kPage, ""}) + kVehicle, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    const SpoolDocument doc = Read(c.text, &ok);
    EXPECT_EQ(ok, c.goesOn);
    if (!c.goesOn) continue;
    EXPECT_EQ(doc.sMemo, c.sMemo);
    EXPECT_EQ(doc.sModele, c.sModele);
  }
}

TEST_F(Layout1, ManyLinesBeforeTheLastPageLine) {
  std::vector<std::string> lines{kTitle};
  for (int k = 0; k < 50000; ++k)
    lines.push_back(At({{1, "REF" + std::to_string(k)}, {12, "PIECE"}, {80, "12,50"}}));
  lines.insert(lines.end(), {kPage, kVehicle, kModel});
  const std::string text = Lines(lines);
  const auto start = std::chrono::steady_clock::now();
  const SpoolDocument doc = Read(text);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(doc.sMemo, kVehicle);
  EXPECT_LT(elapsed, std::chrono::seconds(2));
}

}  // namespace
}  // namespace scan
