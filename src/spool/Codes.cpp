#include "spool/Codes.h"

#include "common/Text.h"

namespace scan {
namespace {

struct TypeRow {
  std::string_view text;
  int code;
};

// Type words as printed before the number sign, matched exactly.
constexpr TypeRow kTypes[] = {
    {"FACTURE", 1},    {"ANNULATION", 2}, {"AVOIR", 3},    {"ATTESTATION DE GARANTIE", 4},
    {"ESTIMATION", 5}, {"DEVIS", 6},      {"PROFORMA", 7}, {"PRO FORMA", 7},
};

int TypeWordCode(std::string_view word) {
  for (const TypeRow& row : kTypes)
    if (row.text == word) return row.code;
  return 0;
}

}  // namespace

std::string DocumentTypeCode(std::string_view text) {
  std::string s = Trim(text);
  const long k = static_cast<long>(Pos("/", s));
  int base = 0;
  if (k > 0) {
    // "DUPLICATA / word": a duplicate counts 20 above its original.
    if (Trim(Chars(s, 1, k - 1)) == "DUPLICATA") base = 20;
    s = Trim(Chars(s, k + 1, k + 100));
  }
  return std::to_string(base + TypeWordCode(s));
}

std::string SplitDocumentNumber(std::string_view text, int part) {
  std::string s = Trim(text);
  long k = static_cast<long>(Pos("/", s));
  if (k == 0) k = static_cast<long>(Pos(" N", s));

  if (part == 2) {
    s = k > 0 ? Trim(Chars(s, k + 1, k + 100)) : std::string();
    // "FACTURE N" and the byte after it (0xF8 of the number sign, or the
    // "o" of "No") stand before the original invoice's number.
    const long f = static_cast<long>(Pos("FACTURE N", s));
    if (f > 0) s = Trim(Chars(s, f + 10, f + 109));
  } else if (k > 0) {
    s = Trim(Chars(s, 1, k - 1));
  }

  if (!s.empty() && ReadIntegerOr(s, -1) == -1) s.clear();
  return s;
}

}  // namespace scan
