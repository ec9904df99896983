#include "loyalty/LoyaltySearch.h"

#include <cstring>

#include "common/Text.h"

namespace scan {

void SearchLoyaltyItems(SpoolDocument& doc, const ParameterDocument& params) {
  doc.MLItems.clear();
  if (doc.TypeDocument.empty()) return;

  XmlCursor items = SelectSearchItems(params);
  if (SelectCategoriesEqual(params, doc.sCategorie).Eof()) return;

  const XmlCursor workshops = SelectWorkshopsEqual(params, doc.sAtelier);
  std::string workshop =
      workshops.Eof() ? std::string() : LowerCase(workshops.ChildText("AbbrInfo"));
  if (workshop == "x") workshop.clear();  // x: no filter

  for (; !items.Eof(); items.Next()) {
    const std::string abbr = items.ChildText("AbbrInfo");
    if (!workshop.empty() && Pos(workshop, LowerCase(abbr)) == 0) continue;
    const std::string label = items.ChildText("LibelleInfo");
    const size_t semicolon = Pos(";", label);
    if (semicolon == 0) continue;
    const std::string_view left = std::string_view(label).substr(0, semicolon - 1);
    const std::string_view right = std::string_view(label).substr(semicolon);
    if (!FindPairInBody(doc.WholeText, left, right)) continue;
    if (!doc.MLItems.empty()) doc.MLItems += ';';
    doc.MLItems += abbr;
  }
}

bool FindPairInBody(std::string_view body, std::string_view x, std::string_view y) {
  if (x.empty() || y.empty()) return false;
  // The line ends are found by a search, so the body ends at its first NUL;
  // the piece after the last line end is never examined.
  const std::string_view seen = Searchable(body);
  int line = 0;  // on its page
  size_t start = 0;
  for (;;) {
    const size_t end = seen.find("\r\n", start);
    if (end == std::string_view::npos) return false;
    const std::string_view text = seen.substr(start, end - start);
    ++line;
    if (line > 30) {
      const size_t p = Pos(x, text);
      if (p > 0 && Pos(y, text.substr(p)) > 0) return true;
    }
    if (std::memchr(text.data(), '\f', text.size()) != nullptr) line = 0;
    start = end + 2;
  }
}

void FindExcludedCompany(SpoolDocument& doc, const ParameterDocument& params) {
  doc.MLExcludeSoc.clear();
  // The whole name is searched, past any NUL byte in it.
  const std::string name = doc.sClient + ' ';
  for (XmlCursor words = SelectExcludedCompanies(params); !words.Eof(); words.Next()) {
    const std::string word = words.ChildText("ExclSoc");
    if (word.empty()) continue;
    if (name.find(word + ' ') != std::string::npos) {
      doc.MLExcludeSoc = word;
      return;
    }
  }
}

}  // namespace scan
