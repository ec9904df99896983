#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Text.h"
#include "loyalty/LoyaltySearch.h"
#include "loyalty/ParameterDocument.h"
#include "support/Files.h"

namespace scan {
namespace {

// Lines joined with CR LF, each one terminated.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

std::vector<std::string> Filler(int count) { return std::vector<std::string>(count, "filler"); }

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FindPairInBody, FollowsPageLinesAndTheFirstOccurrence) {
  const std::string nul(1, '\0');
  const std::string pair = "VIDANGE moteur";
  struct Case {
    const char* name;
    std::string body;
    std::string x, y;
    bool found;
  };
  const std::vector<Case> cases = {
      {"line 30 of the first page", Lines(Concat(Filler(29), {"VIDANGE moteur"})), "VIDANGE",
       "moteur", false},
      {"line 31", Lines(Concat(Filler(30), {"VIDANGE moteur"})), "VIDANGE", "moteur", true},
      {"line 1", Lines({"VIDANGE moteur"}), "VIDANGE", "moteur", false},
      {"the two texts on different lines", Lines(Concat(Filler(30), {"VIDANGE", "moteur"})),
       "VIDANGE", "moteur", false},
      {"the right text before the left one", Lines(Concat(Filler(30), {"moteur VIDANGE"})),
       "VIDANGE", "moteur", false},
      {"only the first left text counts: the right one after the second",
       Lines(Concat(Filler(30), {"AB x AB y"})), "AB", "y", true},
      {"overlapping: the right text from the second character of the left",
       Lines(Concat(Filler(30), {"--AB--"})), "AB", "B", true},
      {"overlapping the other way round", Lines(Concat(Filler(30), {"--AB--"})), "B", "A", false},
      {"the same text twice needs two occurrences", Lines(Concat(Filler(30), {"AB"})), "AB", "AB",
       false},
      {"the same text twice, two occurrences", Lines(Concat(Filler(30), {"ABAB"})), "AB", "AB",
       true},
      {"an empty left text", Lines(Concat(Filler(30), {"VIDANGE moteur"})), "", "moteur", false},
      {"an empty right text", Lines(Concat(Filler(30), {"VIDANGE moteur"})), "VIDANGE", "", false},
      {"the last line without its line end", Lines(Filler(31)) + "VIDANGE moteur", "VIDANGE",
       "moteur", false},
      {"a line holding a form feed is the last line of its page",
       Lines(Concat(Filler(62), {"\fVIDANGE moteur"})), "VIDANGE", "moteur", true},
      {"line 30 of the second page",
       Lines(Concat(Concat(Filler(62), {"\f"}), Concat(Filler(29), {"VIDANGE moteur"}))), "VIDANGE",
       "moteur", false},
      {"line 31 of the second page",
       Lines(Concat(Concat(Filler(62), {"\f"}), Concat(Filler(30), {"VIDANGE moteur"}))), "VIDANGE",
       "moteur", true},
      {"a form feed in the middle of a line ends the page too",
       Lines(Concat(Concat(Filler(40), {"end \f of page"}), Concat(Filler(29), {pair}))),
       "VIDANGE", "moteur", false},
      {"a short first page", Lines(Concat(Concat(Filler(5), {"\f"}), Concat(Filler(30), {pair}))),
       "VIDANGE", "moteur", true},
      {"a bare line feed does not end a line",
       Lines(Filler(29)) + "filler\nVIDANGE moteur\r\n", "VIDANGE", "moteur", false},
      {"a NUL byte before the line hides it",
       Lines(Concat(Concat(Filler(10), {"nul " + nul + " here"}), Concat(Filler(30), {pair}))),
       "VIDANGE", "moteur", false},
      {"a NUL byte in the line itself",
       Lines(Concat(Filler(30), {"VIDANGE moteur " + nul})), "VIDANGE", "moteur", false},
      {"a NUL byte after the line", Lines(Concat(Filler(30), {"VIDANGE moteur", nul})), "VIDANGE",
       "moteur", true},
      {"bytes compared exactly", Lines(Concat(Filler(30), {"vidange MOTEUR"})), "VIDANGE", "moteur",
       false},
      {"an empty body", "", "VIDANGE", "moteur", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindPairInBody(c.body, c.x, c.y), c.found);
  }
}

std::string Escaped(const std::string& cp1252) {
  std::string out;
  for (char ch : Utf8FromCp1252(cp1252)) {
    if (ch == '&') {
      out += "&amp;";
    } else if (ch == '<') {
      out += "&lt;";
    } else {
      out += ch;
    }
  }
  return out;
}

struct Item {
  std::string abbr, label;
};
struct Workshop {
  std::string label, abbr;
};

class Parameters {
 public:
  Parameters(const std::vector<Item>& items, const std::vector<std::string>& categories,
             const std::vector<Workshop>& workshops, const std::vector<std::string>& words) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<document>\n<ListMotrelSearchS>\n";
    for (const Item& i : items) {
      xml += "<ListMotrelSearch><AbbrInfo>" + Escaped(i.abbr) + "</AbbrInfo><LibelleInfo>" +
             Escaped(i.label) + "</LibelleInfo></ListMotrelSearch>\n";
    }
    xml += "</ListMotrelSearchS>\n<ListCategorieS>\n";
    for (const std::string& c : categories) {
      xml += "<ListCategorie><sCate>" + Escaped(c) + "</sCate></ListCategorie>\n";
    }
    xml += "</ListCategorieS>\n<ListAtelierS>\n";
    for (const Workshop& w : workshops) {
      xml += "<ListAtelier><LibelleInfo>" + Escaped(w.label) + "</LibelleInfo><AbbrInfo>" +
             Escaped(w.abbr) + "</AbbrInfo></ListAtelier>\n";
    }
    xml += "</ListAtelierS>\n<ListExcludeSocS>\n";
    for (const std::string& w : words) {
      xml += "<ListExcludeSoc><ExclSoc>" + Escaped(w) + "</ExclSoc></ListExcludeSoc>\n";
    }
    xml += "</ListExcludeSocS>\n</document>\n";
    test::WriteFile(dir_ / "MotrelParams.xml", xml);
    doc_ = LoadParameterDocument(dir_ / "MotrelParams.xml");
  }
  const ParameterDocument& operator*() const { return *doc_; }

 private:
  test::TempDir dir_;
  std::unique_ptr<ParameterDocument> doc_;
};

// A body whose listed lines stand from line 31 of the first page on.
std::string Body(const std::vector<std::string>& lines) { return Lines(Concat(Filler(30), lines)); }

TEST(SearchLoyaltyItems, FindsTheListedItemsOfTheWorkshop) {
  const std::vector<Item> garage = {
      {"AM", "AMORTISSEUR;AV"}, {"MEC", "MECANIQUE;heure"}, {"PNEU", "PNEU;195"}};
  const std::string garageBody =
      Body({"AMORTISSEUR AVANT", "PNEU 195/65 R15", "MECANIQUE 2 heures"});
  struct Case {
    const char* name;
    const char* MLItems;
    std::vector<Item> items;
    std::vector<std::string> categories;
    std::vector<Workshop> workshops;
    std::string body;
    std::string TypeDocument = "FACTURE";
    std::string sCategorie = "APV";
    std::string sAtelier = "Atelier Meca";
  };
  const std::vector<Workshop> mecanique = {{"Atelier Meca", "m"}};
  const std::vector<Case> cases = {
      {"workshop m keeps AM and MEC, not PNEU", "AM;MEC", garage, {"APV"}, mecanique, garageBody},
      {"no document type", "", garage, {"APV"}, {}, garageBody, ""},
      {"category not listed", "", garage, {"VN", "VO"}, {}, garageBody},
      {"category compared exactly", "", garage, {"apv"}, {}, garageBody},
      {"workshop not listed: no filter", "AM;MEC;PNEU", garage, {"APV"}, {{"Carrosserie", "C"}},
       garageBody},
      {"workshop x: no filter", "AM;MEC;PNEU", garage, {"APV"}, {{"Atelier Meca", "x"}},
       garageBody},
      {"workshop X: no filter", "AM;MEC;PNEU", garage, {"APV"}, {{"Atelier Meca", "X"}},
       garageBody},
      {"workshop with an empty abbreviation: no filter", "AM;MEC;PNEU", garage, {"APV"},
       {{"Atelier Meca", ""}}, garageBody},
      {"the first listed row of the workshop counts", "PNEU", garage, {"APV"},
       {{"Atelier Meca", "PN"}, {"Atelier Meca", "x"}}, garageBody},
      {"filter in either letter case", "am;Mec",
       {{"am", "AMORTISSEUR;AV"}, {"Mec", "MECANIQUE;heure"}}, {"APV"}, {{"Atelier Meca", "M"}},
       garageBody},
      {"rows in document order whatever the lines' order", "B;A",
       {{"B", "SECOND;x"}, {"A", "FIRST;y"}}, {"APV"}, {}, Body({"FIRST y", "SECOND x"})},
      {"the same abbreviation twice", "A;A", {{"A", "FIRST;y"}, {"A", "FIRST;y"}}, {"APV"}, {},
       Body({"FIRST y"})},
      {"an empty abbreviation found first adds nothing", "A", {{"", "FIRST;y"}, {"A", "FIRST;y"}},
       {"APV"}, {}, Body({"FIRST y"})},
      {"an empty abbreviation found later adds its separator", "A;;B",
       {{"A", "FIRST;y"}, {"", "FIRST;y"}, {"B", "FIRST;y"}}, {"APV"}, {}, Body({"FIRST y"})},
      {"a label without a separator is passed over", "", {{"A", "FIRST y"}}, {"APV"}, {},
       Body({"FIRST y"})},
      {"a label beginning or ending with the separator is never found", "",
       {{"A", ";FIRST"}, {"B", "FIRST;"}}, {"APV"}, {}, Body({"FIRST y"})},
      {"the right text keeps further separators", "B", {{"A", "FIRST;y;z"}, {"B", "FIRST;y"}},
       {"APV"}, {}, Body({"FIRST y z"})},
      {"texts are not trimmed", "", {{"A", " FIRST;y"}, {"B", "FIRST;y "}}, {"APV"}, {},
       Body({"FIRST y"})},
      {"a pair only in lines 1 to 30 is not found", "", {{"A", "FIRST;y"}}, {"APV"}, {},
       Lines(Concat({"FIRST y"}, Filler(40)))},
      {"layout 2: an empty workshop selects the row with an empty name", "PNEU", garage,
       {"Vehicules"}, {{"", "pneu"}, {"Atelier Meca", "m"}}, garageBody, "FACTURE", "Vehicules",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Parameters params(c.items, c.categories, c.workshops, {});
    SpoolDocument doc;
    doc.MLItems = "stale";
    doc.TypeDocument = c.TypeDocument;
    doc.sCategorie = c.sCategorie;
    doc.sAtelier = c.sAtelier;
    doc.WholeText = c.body;
    SearchLoyaltyItems(doc, *params);
    EXPECT_EQ(doc.MLItems, c.MLItems);
  }
}

TEST(FindExcludedCompany, FirstWordStandingBeforeABlankOrAtTheEnd) {
  struct Case {
    std::vector<std::string> words;
    std::string sClient;
    std::string MLExcludeSoc;
  };
  const std::vector<Case> cases = {
      {{"SA"}, "GARAGE SA", "SA"},
      {{"SA"}, "SA GARAGE", "SA"},
      {{"SA"}, "GARAGE ROSA", "SA"},
      {{"SA"}, "GARAGE SAS", ""},
      {{"SA"}, "garage sa", ""},
      {{"", "SARL"}, "DUPONT SARL", "SARL"},
      {{"SARL", "SA"}, "SA DUPONT SARL", "SARL"},
      {{"SA", "SARL"}, "SA DUPONT SARL", "SA"},
      {{"ET FILS"}, "DUPONT ET FILS", "ET FILS"},
      {{"SA"}, "", ""},
      {{}, "GARAGE SA", ""},
      {{"SA"}, std::string("DUPONT\0 SA", 10), "SA"},  // the whole name, past a NUL
      {{"SOCI\xC9T\xC9"}, "SOCI\xC9T\xC9 DUPONT", "SOCI\xC9T\xC9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sClient);
    const Parameters params({}, {}, {}, c.words);
    SpoolDocument doc;
    doc.MLExcludeSoc = "stale";
    doc.sClient = c.sClient;
    FindExcludedCompany(doc, *params);
    EXPECT_EQ(doc.MLExcludeSoc, c.MLExcludeSoc);
  }
}

}  // namespace
}  // namespace scan
