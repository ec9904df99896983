#include "spool/Layout2.h"

#include <string>
#include <string_view>

#include "common/Text.h"
#include "spool/LineReader.h"

namespace scan {
namespace {

constexpr std::string_view kNumberSign = " N\xF8";

// The vehicle line, its columns counted from its first printed byte.
void ReadVehicleLine(SpoolDocument& doc, std::string_view line) {
  const std::string v = Trim(line);
  doc.sMarque = Trim(Chars(v, 1, 10));
  doc.sModele = Trim(Chars(v, 11, 21));
  doc.sImmatriculation = ReplaceAll(Trim(Chars(v, 23, 33)), "-", "");
  doc.sChassis = Trim(Chars(v, 34, 51));
  doc.KMS = Trim(Chars(v, 72, 81));
}

}  // namespace

bool ReadLayout2Fields(SpoolDocument& doc) {
  // The reference text: customer number, order number (with "ACHAT VO" for
  // a vehicle purchase), document number, the marker " 1 " and the date.
  std::string L = doc.LeftColumnText;
  doc.nClient = Trim(Chars(L, 1, 6));
  const long j = static_cast<long>(Pos(" 1 ", L));
  if (j != 0) {
    std::string d = Trim(Chars(L, j + 2, j + 21));
    d = ReplaceAll(ReplaceAll(d, "/20", "\\"), "\\", "/");
    doc.DateDocument = std::move(d);
  }
  doc.sMemo = L;
  L = Trim(Chars(L, 7, j - 1));
  if (Pos("ACHAT VO", L) != 0) {
    doc.sCategorie = "Vehicules";
    L = Trim(ReplaceAll(L, "ACHAT VO", ""));
  }
  const long s = static_cast<long>(Pos(" ", L));
  if (s != 0) {
    doc.nOrdre = Trim(Chars(L, 1, s - 1));
    L = Trim(Chars(L, s, s + 19));
  }
  doc.DocumentTitle = std::string(kNumberSign) + L + " du " + doc.DateDocument;
  doc.LeftColumnText.clear();

  // The type line: the first line with a left column, after an optional
  // VAT line (right column only) and an optional blank line.
  std::string r = SplitColumns(doc, CurrentLine(doc));
  if (doc.LeftColumnText.empty() && !r.empty()) {
    doc.nTVA = r;
    AdvanceLine(doc);
    r = SplitColumns(doc, CurrentLine(doc));
  }
  if (doc.LeftColumnText.empty() && r.empty()) {
    AdvanceLine(doc);
    r = SplitColumns(doc, CurrentLine(doc));
  }
  if (doc.LeftColumnText.empty()) return true;

  std::string t = Chars(doc.LeftColumnText, 1, 35);
  t = Trim(ReplaceAll(ReplaceAll(t, "*", ""), "-", ""));
  doc.DocumentTitle = t + doc.DocumentTitle;

  AdvanceLine(doc);
  const std::string X = Trim(CurrentLine(doc));
  const std::string memo = X + " - " + doc.DocumentTitle;

  // The run down to the first non-blank line. Each line passed adds " - "
  // in front of the memo; the memo is put together once at the end so a
  // long run of blank lines stays cheap.
  long n = 0;
  std::string_view Y;
  for (;;) {
    ++n;
    AdvanceLine(doc);
    Y = CurrentLine(doc);
    const bool blank = Trim(Y).empty();
    if (blank) Y = {};
    if (n == 3 && !blank) ReadVehicleLine(doc, Y);
    if (n == 6 && !blank) doc.sConseiller = Trim(Chars(Y, 35, 56));
    if (!blank) break;
    // Out of text: every further line would read empty. Leave the rest to
    // the totals, which read nothing without a line end.
    if (!HoldsLineEnd(doc)) break;
  }

  std::string out;
  out.reserve(Y.size() + 3 * static_cast<size_t>(n) + memo.size());
  out.append(Y);
  for (long k = 0; k < n; ++k) out.append(" - ");
  out.append(memo);
  doc.sMemo = std::move(out);
  return true;
}

}  // namespace scan
