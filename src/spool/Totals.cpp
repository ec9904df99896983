#include "spool/Totals.h"

#include <string_view>

#include "common/Text.h"
#include "spool/LineReader.h"

namespace scan {
namespace {

// The printed number sign: a blank, "N" and the degree-like byte 0xF8.
constexpr std::string_view kNumberSign = " N\xF8";

std::string Amount(std::string_view text) { return ReplaceAll(Trim(text), ",", "."); }

bool ReadsAsZero(const std::string& amount) { return ReadDecimal(amount) == 0.0; }

}  // namespace

void ReadTotals(SpoolDocument& doc) {
  if (HoldsLineEnd(doc)) {
    const bool layout1 = doc.TypeDMS == "1";
    const long c = layout1 ? 80 : 68;

    // Form feeds open pages; without them every line's columns count from
    // its first printed character. The appended line end lets a last line
    // without one be read like the others.
    doc.Working.Assign(ReplaceAll(doc.Working.View(), "\f", "") + "\r\n");

    while (!doc.Working.Empty()) {
      const std::string_view L = CurrentLine(doc);
      if (L.empty() && !HoldsLineEnd(doc)) {
        // Only a NUL byte can hide the line end here (one was appended).
        // Each byte up to and past it would read as an empty line, which is
        // no amount line: drop them in one go.
        doc.Working.DropFront(doc.Working.Seen().size() + 1);
        continue;
      }
      const std::string a = Amount(Chars(L, c, c + 19));
      const std::optional<double> value = ReadDecimal(a);
      const bool amountLine = value && *value != -1 && a.size() > 3 && Pos("DATE", L) == 0;
      if (amountLine) {
        doc.HT = std::move(doc.MiddleAmount);
        doc.MiddleAmount = std::move(doc.TTC);
        doc.TTC = a;
        if (layout1) {
          const std::string u = Trim(Chars(L, 1, 79));
          if (u.starts_with("TOTAL DES PRESTATIONS")) doc.MtPrestations = a;
          if (u.starts_with("TOTAL DES PIECES")) doc.MtPieces = a;
        } else {
          doc.MtPieces = Amount(Chars(L, 5, 15));
          doc.MtPrestations = Amount(Chars(L, 16, 26));
        }
      }
      AdvanceLine(doc);
    }
  }

  if (doc.HT.empty() || doc.TTC.empty() || ReadsAsZero(doc.HT) || ReadsAsZero(doc.TTC)) {
    doc.HT.clear();
    doc.TTC.clear();
  }
}

void ParseDocumentTitle(SpoolDocument& doc) {
  const std::string title = doc.DocumentTitle;

  long m = static_cast<long>(Pos(kNumberSign, title));
  if (m == 0) m = static_cast<long>(Pos(" No", title));
  doc.TypeDocument = m > 0 ? Chars(title, 1, m - 1) : std::string();
  if (doc.TypeDocument == "PRO FORMA") doc.TypeDocument = "PROFORMA";

  // The case mapping keeps every byte in place, so positions carry over.
  const long d = static_cast<long>(Pos(" du ", LowerCase(title)));
  doc.DateDocument = d > 0 ? Chars(title, d + 4, d + 12) : std::string();

  if (m > 0 && d > 0) doc.DocumentTitle = Chars(title, m + 3, d - 1);

  if (doc.sCategorie == "n.a." && (!doc.sType.empty() || !doc.nPolice.empty()))
    doc.sCategorie = "V\xE9hicules";
}

void CutDocumentNumber(SpoolDocument& doc) {
  doc.DocumentNumberText = doc.DocumentTitle;
  const long slash = static_cast<long>(Pos("/", doc.DocumentTitle));
  if (slash > 0) doc.DocumentTitle = Chars(doc.DocumentTitle, 1, slash - 1);
}

}  // namespace scan
