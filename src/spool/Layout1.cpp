/*
 * Fills the document's fields in two phases. Values behind printed labels are looked up first, in
 * whatever order suits, because a lookup leaves the working text as it is. The text is then
 * consumed from the front down to the vehicle line, which is cut by fixed columns, and the model
 * line after it. A lookup moved behind FindVehicleLine would miss labels that have already been
 * dropped.
 */
#include "spool/Layout1.h"

#include <string>
#include <string_view>

#include "common/Text.h"
#include "spool/Email.h"
#include "spool/LineReader.h"

namespace scan {
namespace {

constexpr std::string_view kOrderLabel = "NUMERO D'ORDRE :";
constexpr std::string_view kCustomerLabel = "NUMERO CLIENT  :";
constexpr std::string_view kPolicyLabel = "NUMERO POLICE  :";
constexpr std::string_view kPageLabel = "PAGE :";
// The first line after the title line that begins with 17 blanks.
const std::string kIndentedLine = "\r\n" + std::string(17, ' ');

bool LooksMobile(std::string_view number) {
  const std::string start = Copy(number, 1, 2);
  return start == "06" || start == "07";
}

// A registration group cleared of its "-": short enough for a registration,
// or else a vehicle code.
void PlaceRegistration(SpoolDocument& doc, std::string text) {
  // The length is taken after the dashes are gone: "AB-123-CD" arrives as "AB123CD", 7 bytes, and
  // counts as a registration. The field not chosen is emptied, so only one of the two is ever set
  // here.
  if (text.size() < 10) {
    doc.sImmatriculation = std::move(text);
    doc.sCNIT.clear();
  } else {
    doc.sImmatriculation.clear();
    doc.sCNIT = std::move(text);
  }
}

// The last eight bytes are tried as a date first. With "AB-123-CD 12/03/15", once ReadDate accepts
// "12/03/15", the rest is "AB-123-CD" and becomes the registration. Without a date, the first
// blank separates the registration from the code, and a group with no blank is placed by its
// length.
void ReadRegistrationGroup(SpoolDocument& doc, const std::string& group) {
  doc.DateEntree = group.size() <= 8 ? group : group.substr(group.size() - 8);
  if (ReadDate(doc.DateEntree)) {
    const std::string rest = Trim(ReplaceAll(group, doc.DateEntree, ""));
    PlaceRegistration(doc, Trim(ReplaceAll(rest, "-", "")));
    return;
  }
  doc.DateEntree.clear();
  if (const size_t s = Pos(" ", group)) {
    doc.sImmatriculation = Trim(ReplaceAll(Chars(group, 1, s - 1), "-", ""));
    doc.sCNIT = Trim(Chars(group, s + 1, s + 100));
  } else {
    PlaceRegistration(doc, Trim(ReplaceAll(group, "-", "")));
  }
}

// Past the line of the last "PAGE :" and the empty lines after it. The last
// occurrence is found once: removing lines from the front cannot move it.
bool FindVehicleLine(SpoolDocument& doc) {
  const std::string_view seen = doc.Working.Seen();
  const size_t total = doc.Working.Size();
  const size_t last = seen.rfind(kPageLabel);
  if (last != std::string_view::npos) {
    // The difference is the number of bytes dropped so far. With the label at offset 100 in a line
    // starting at 90, the loop advances once more at 90 and stops when the next line start, beyond
    // 100, is reached.
    while (total - doc.Working.Size() <= last) {
      if (!HoldsLineEnd(doc)) return false;
      AdvanceLine(doc);
    }
  }
  while (doc.Working.View().starts_with("\r\n")) AdvanceLine(doc);
  return HoldsLineEnd(doc);
}

void ReadVehicleLine(SpoolDocument& doc) {
  const std::string line(CurrentLine(doc));
  doc.sMemo = line;
  doc.sType = Trim(Chars(line, 1, 19));
  doc.sChassis = Trim(Chars(line, 19, 38));
  doc.MEC = Trim(Chars(line, 40, 51));
  doc.sMoteur = Trim(Chars(line, 52, 65));
  const std::string group = Trim(Chars(line, 66, 88));
  doc.KMS = Trim(Chars(line, 89, 98));

  doc.sMarque.clear();
  // Only a line with something in its first eight columns carries a make: the first word of sType
  // then moves to sMarque. Otherwise sMarque stays empty and sType is kept whole.
  if (!Trim(Chars(line, 1, 8)).empty()) {
    if (const size_t s = Pos(" ", doc.sType)) {
      doc.sMarque = Trim(Chars(doc.sType, 1, s));
      doc.sType = Trim(Chars(doc.sType, s + 1, s + 100));
    }
  }
  ReadRegistrationGroup(doc, group);
}

}  // namespace

bool ReadLayout1Fields(SpoolDocument& doc, const ParameterDocument& params) {
  // Every label is looked for before a line is removed, from the title line on.
  doc.DocumentTitle = Trim(CurrentLine(doc));
  std::string telephone;
  if (const size_t q = Pos("EUROS", doc.DocumentTitle))
    telephone = Trim(Chars(doc.DocumentTitle, q + 5, q + 104));

  doc.nOrdre = ValueAfterLabel(doc, kOrderLabel, 0, 40);
  doc.sCategorie = "n.a.";
  doc.sAtelier = "n.a.";
  // "12345 VN/A2" ends as order "12345", category "VN" and workshop "A2". The category is taken
  // before nOrdre is shortened, since both come from the same text; a part that is not printed
  // keeps "n.a.".
  if (const size_t s = Pos(" ", doc.nOrdre)) {
    doc.sCategorie = Trim(Chars(doc.nOrdre, s, s + 99));
    doc.nOrdre = Chars(doc.nOrdre, 1, s - 1);
    if (const size_t t = Pos("/", doc.sCategorie)) {
      doc.sAtelier = Trim(Chars(doc.sCategorie, t + 1, t + 100));
      doc.sCategorie = Trim(Chars(doc.sCategorie, 1, t - 1));
    }
  }

  // The address shares the order number's line, 40 columns further right; the indented line is
  // only a fallback.
  doc.email = LowerCase(ValueAfterLabel(doc, kOrderLabel, 40, 40));
  if (doc.email.empty()) doc.email = LowerCase(ValueAfterLabel(doc, kIndentedLine, 40, 40));
  if (!IsValidEmail(doc.email)) doc.email.clear();
  XmlCursor prefixes = SelectExcludedMailPrefixes(params);
  // The first matching prefix empties the address, which also ends the loop.
  while (!doc.email.empty() && !prefixes.Eof()) {
    const std::string prefix = prefixes.ChildText("ExclMail");
    if (doc.email.compare(0, prefix.size(), prefix) == 0) doc.email.clear();
    prefixes.Next();
  }

  doc.nClient = ValueAfterLabel(doc, kCustomerLabel, 0, 40);
  doc.nPolice = ValueAfterLabel(doc, kPolicyLabel, 0, 40);
  doc.nTVA.clear();
  // The VAT number may share the customer number's value. With " N" at position 6, the customer
  // number is characters 1 to 5 and the VAT number starts at 22.
  if (Pos("TVA CLIENT", doc.nClient) != 0) {
    if (const size_t k = Pos(" N", doc.nClient)) {
      doc.nTVA = Trim(Chars(doc.nClient, k + 16, k + 115));
      doc.nClient = Trim(Chars(doc.nClient, 1, k - 1));
    }
  }

  // A number printed after "EUROS" in the title line takes precedence over this one.
  if (telephone.empty()) telephone = ValueAfterLabel(doc, kCustomerLabel, 40, 40);
  std::string first = telephone, second;
  if (const size_t k = Pos("/", telephone)) {
    second = Trim(Chars(telephone, k + 1, k + 100));
    first = Trim(Chars(telephone, 1, k - 1));
  }
  if (first == second) second.clear();
  // A mobile number goes to nTelephone2 unless both are mobile. A lone mobile number therefore
  // leaves nTelephone1 empty.
  if (LooksMobile(first) && !LooksMobile(second)) {
    doc.nTelephone1 = std::move(second);
    doc.nTelephone2 = std::move(first);
  } else {
    doc.nTelephone1 = std::move(first);
    doc.nTelephone2 = std::move(second);
  }

  doc.sConseiller = ValueAfterLabel(doc, "CONSEILLER SAV :", 0, 40);
  if (doc.sConseiller.empty()) doc.sConseiller = ValueAfterLabel(doc, "VENDEUR :", 0, 40);
  if (doc.sConseiller.empty()) doc.sConseiller = ValueAfterLabel(doc, "VENDEUR        :", 0, 40);

  if (!FindVehicleLine(doc)) return false;
  ReadVehicleLine(doc);

  // The model line stays: the totals are read from it on.
  AdvanceLine(doc);
  doc.sModele.clear();
  // A missing line end here only leaves the model empty; the document still goes on.
  if (HoldsLineEnd(doc)) doc.sModele = Trim(Chars(CurrentLine(doc), 8, 37));
  return true;
}

}  // namespace scan
