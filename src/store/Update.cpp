/*
 * Turns a document's text fields into typed column values and writes them over its SPL_DOCS row in
 * one UPDATE. The Add functions choose between a value and Null, BuildColumnList calls them in a
 * fixed order, and UpdateKnownDocument makes placeholders and bound values from that one list, so
 * the two stay in step. Building the list also changes the document: its amounts may take a minus
 * sign, so the order of the steps inside it matters.
 */
#include "store/Update.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/Failure.h"
#include "common/Text.h"
#include "spool/Codes.h"
#include "spool/CustomerBlock.h"
#include "store/KnownDocument.h"

namespace scan {

// Empty or unreadable text and the value -1 are stored as Null, while "0" is stored as the number
// 0. The column is listed in each case, so an UPDATE also clears an old value.
void AddNumberField(ColumnList& list, const std::string& value, const std::string& column) {
  const auto number = value.empty() ? std::nullopt : ReadDecimal(value);
  if (number && *number != -1) {
    list.push_back({column, SqlValue::Number(*number)});
  } else {
    list.push_back({column, SqlValue::Null()});
  }
}

void AddTextField(ColumnList& list, const std::string& value, const std::string& column) {
  list.push_back({column, value.empty() ? SqlValue::Null() : SqlValue::Text(value)});
}

// A date that is empty, unreadable or zero is stored as Null.
void AddDateField(ColumnList& list, const std::string& value, const std::string& column) {
  const auto date = value.empty() ? std::nullopt : ReadDate(value);
  if (date && !date->IsZero()) {
    list.push_back({column, SqlValue::DateValue(*date)});
  } else {
    list.push_back({column, SqlValue::Null()});
  }
}

namespace {

// Credit notes and cancellations are stored as negative amounts; a type
// text with more around the word (a duplicate's) is neither.
void ApplySignRule(SpoolDocument& doc) {
  if (doc.TypeDocument != "AVOIR" && doc.TypeDocument != "ANNULATION") return;
  for (std::string* amount : {&doc.HT, &doc.TTC, &doc.MtPrestations, &doc.MtPieces}) {
    // A minus anywhere in the text counts as a sign already there, so a second pass changes
    // nothing: "120.00" becomes "-120.00" and then stays. Empty amounts stay empty and are stored
    // as Null.
    if (!amount->empty() && amount->find('-') == std::string::npos) *amount = "-" + *amount;
  }
}

double AmountOrZero(const std::string& text) { return ReadDecimal(text).value_or(0); }

// The "0.00" format, without the locale: the value taken to 15 significant
// digits, as a decimal reading shows it, then rounded half away from zero to
// the hundredth, so 0.125 gives 0.13 and 999999.995 gives 1000000.00.
std::string TwoDecimals(double value) {
  char buf[400];
  // Infinities and NaN have no digits to take apart, and the limit of 1e15 keeps the hundredths
  // below within a long long. The buffer has room for the largest double in fixed form, which has
  // 309 digits before the point.
  if (!std::isfinite(value) || std::fabs(value) >= 1e15) {
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
  }
  // d.dddddddddddddde[+-]x: 15 significant digits and the power of ten.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                               std::chars_format::scientific, 14);
  const std::string_view text(buf, r.ptr - buf);
  const size_t e = text.find('e');
  long long mantissa = 0;
  // The 15 digits are gathered as one whole number without the point: 0.125 prints as
  // 1.25000000000000e-01 and gives 125000000000000.
  for (size_t k = 0; k < e; ++k) {
    if (text[k] != '.') mantissa = mantissa * 10 + (text[k] - '0');
  }
  int exponent = 0;
  // from_chars accepts a minus but no plus, so a "+" is stepped over.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  // hundredths = mantissa * 10^shift, rounded
  const int shift = exponent - 14 + 2;
  long long hundredths = mantissa;
  if (shift > 0) {
    for (int k = 0; k < shift; ++k) hundredths *= 10;
  } else if (shift < 0) {
    // A divisor of 10^19 or more would overflow a long long. The mantissa has only 15 digits, so
    // the result is 0 anyway.
    if (shift < -18) {
      hundredths = 0;
    } else {
      long long divisor = 1;
      for (int k = 0; k < -shift; ++k) divisor *= 10;
      // Doubling the remainder tests for a half without fractions. For 0.125 the shift is -13: the
      // quotient is 12, the remainder is exactly half the divisor, and the result is 13.
      hundredths = mantissa / divisor + (mantissa % divisor * 2 >= divisor ? 1 : 0);
    }
  }
  std::string digits = std::to_string(hundredths);
  // At least three digits are needed to have one before the point: 5 becomes "005", then "0.05".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  digits.insert(digits.size() - 2, ".");
  // The sign was dropped by fabs above and comes back only on a non-zero result, so -0.001 gives
  // "0.00" and not "-0.00".
  if (value < 0 && hundredths != 0) digits.insert(0, "-");
  return digits;
}

}  // namespace

// HT less both partial amounts, each counted as 0 when empty or unreadable: 100, 60 and 30 give
// "10.00". With both partial amounts empty the result is empty, which is stored as Null rather
// than as a discount of the whole HT.
std::string Discount(const SpoolDocument& doc) {
  if (doc.MtPrestations.empty() && doc.MtPieces.empty()) return {};
  return TwoDecimals(AmountOrZero(doc.HT) - AmountOrZero(doc.MtPrestations) -
                     AmountOrZero(doc.MtPieces));
}

ColumnList BuildColumnList(SpoolDocument& doc) {
  ColumnList list;
  // Room for the full list of layout "2"; other layouts have three columns fewer.
  list.reserve(49);
  if (doc.TypeDMS == "2") {
    AddDateField(list, doc.DateDocument, "DateDocument");
    AddTextField(list, doc.TypeDocument, "TypeDocument");
    AddTextField(list, Trim(doc.DocumentTitle), "nDocument");
  }
  AddNumberField(list, DocumentTypeCode(doc.TypeDocument), "TypeDoc");
  AddNumberField(list, SplitDocumentNumber(doc.DocumentNumberText, 1), "NumDoc");
  AddNumberField(list, SplitDocumentNumber(doc.DocumentNumberText, 2), "NumDocExt");
  AddTextField(list, doc.sClient, "sClient");
  AddTextField(list, doc.MLItems, "MLItems");
  AddTextField(list, doc.MLExcludeSoc, "MLExcludeSoc");
  AddTextField(list, doc.TypeDMS, "TypeDMS");
  AddTextField(list, doc.nOrdre, "nOrdre");
  AddTextField(list, doc.sCategorie, "sCategorie");
  AddTextField(list, doc.sAtelier, "sAtelier");
  AddTextField(list, doc.email, "email");
  AddTextField(list, doc.nClient, "nClient");
  AddTextField(list, doc.nPolice, "nPolice");
  AddTextField(list, doc.nTVA, "nTVA");
  AddTextField(list, doc.sConseiller, "sConseiller");
  AddTextField(list, doc.sType, "sType");
  AddTextField(list, doc.sMarque, "sMarque");
  AddTextField(list, doc.sMoteur, "sMoteur");
  AddDateField(list, doc.MEC, "MEC");
  AddDateField(list, doc.DateEntree, "DateEntree");
  AddTextField(list, doc.sModele, "sModele");
  AddTextField(list, doc.sCNIT, "sCNIT");
  AddTextField(list, doc.sMemo, "sMemo");
  AddTextField(list, doc.sImmatriculation, "sImmatriculation");
  AddTextField(list, doc.sChassis, "sChassis");
  // The list holds copies, so whatever this call changes in the document reaches only the columns
  // added after it. It has to stay ahead of the address columns.
  CompactAddressLines(doc);
  AddTextField(list, doc.sCP, "sCP");
  AddTextField(list, doc.sVille, "sVille");
  AddTextField(list, doc.sAdresse1, "sAdresse1");
  AddTextField(list, doc.sAdresse2, "sAdresse2");
  AddTextField(list, doc.nTelephone1, "nTelephone1");
  AddTextField(list, doc.nTelephone2, "nTelephone2");
  AddNumberField(list, doc.KMS, "KMS");
  // The signs must be set before the four amounts are copied and before Discount reads them, so
  // that its terms agree: -100, -60 and -30 give "-10.00".
  ApplySignRule(doc);
  AddNumberField(list, doc.HT, "HT");
  AddNumberField(list, doc.TTC, "TTC");
  AddNumberField(list, doc.MtPrestations, "MtPrestations");
  AddNumberField(list, doc.MtPieces, "MtPieces");
  AddNumberField(list, Discount(doc), "MtRemises");
  AddNumberField(list, doc.idClient, "idClient");
  AddNumberField(list, doc.idVehVantel, "idVehVantel");
  AddNumberField(list, std::to_string(doc.vCheckImmat), "vCheckImmat");
  AddNumberField(list, std::to_string(doc.vCheckChassis), "vCheckChassis");
  AddNumberField(list, std::to_string(doc.vCheckIdentite), "vCheckIdentite");
  AddNumberField(list, std::to_string(doc.vCheckCPVille), "vCheckCPVille");
  AddNumberField(list, std::to_string(doc.vCheckTelDom), "vCheckTelDom");
  AddNumberField(list, std::to_string(doc.vCheckMobile), "vCheckMobile");
  AddNumberField(list, std::to_string(doc.vCheckEmail), "vCheckEmail");
  return list;
}

std::string SystemErrorMessage(int code) {
  if (code == 0) {
    return "Un appel \xE0 une fonction du syst\xE8me d'exploitation a \xE9" "chou\xE9";
  }
  std::string description = Cp1252FromUtf8(std::strerror(code));
  // Cuts trailing blanks, control bytes and dots. The cast matters where char is signed: an
  // accented last letter would count as negative and be cut too.
  while (!description.empty() &&
         (static_cast<unsigned char>(description.back()) <= 0x20 || description.back() == '.')) {
    description.pop_back();
  }
  return "Erreur syst\xE8me.  Code : " + std::to_string(code) + ".\r\n" + description;
}

// Column names go into the statement text, values only through placeholders. The file name is
// bound last, to match the WHERE clause at the end. When no row has that name, the statement still
// ends normally and nothing is written.
void UpdateKnownDocument(SpoolDocument& doc, DocumentStore& store) {
  const ColumnList list = BuildColumnList(doc);
  std::string sql = "UPDATE Spl_Docs SET ";
  std::vector<SqlValue> values;
  values.reserve(list.size() + 1);
  for (size_t k = 0; k < list.size(); ++k) {
    if (k != 0) sql += ", ";
    sql += list[k].column + " = ?";
    values.push_back(list[k].value);
  }
  sql += " WHERE sFichier = ? COLLATE NOCASE";
  values.push_back(SqlValue::Text(FileNameOf(doc.SpoolPath)));

  try {
    store.Execute(sql, values);
  } catch (const Failure& refused) {
    // The office has always been shown the system's error here; without the
    // database's own reason nobody can tell why the row was not written.
    const int code = errno;
    throw Failure(SystemErrorMessage(code) + "\r\n" + refused.what());
  }
}

}  // namespace scan
