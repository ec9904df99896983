#include "spool/Codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scan {
namespace {

TEST(DocumentTypeCode, Table) {
  struct Case {
    std::string text, code;
  };
  const std::vector<Case> cases = {
      {"FACTURE", "1"},
      {"ANNULATION", "2"},
      {"  AVOIR  ", "3"},
      {"ATTESTATION DE GARANTIE", "4"},
      {"ESTIMATION", "5"},
      {"DEVIS", "6"},
      {"PROFORMA", "7"},
      {"PRO FORMA", "7"},
      {"DUPLICATA / AVOIR", "23"},
      {"DUPLICATA/AVOIR", "23"},
      {"DUPLICATA / FACTURE", "21"},
      {"DUPLICATA / PRO FORMA", "27"},
      // Without a "/" the duplicate is not recognised at all.
      {"DUPLICATA FACTURE", "0"},
      // Any other prefix before a "/" adds nothing, the word still counts.
      {"COPIE / AVOIR", "3"},
      {"DUPLICATA / RELEVE", "20"},
      // Everything after the first "/" is the word.
      {"DUPLICATA / AVOIR / FACTURE", "20"},
      {"facture", "0"},
      {"", "0"},
      {"   ", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(DocumentTypeCode(c.text), c.code);
  }
}

TEST(SplitDocumentNumber, Table) {
  struct Case {
    std::string text, part1, part2;
  };
  const std::vector<Case> cases = {
      {" 742/1", "742", "1"},
      {"742", "742", ""},
      {" 742 / 1 ", "742", "1"},
      // A credit note naming the invoice it cancels.
      {"1234/FACTURE N\xF8 5678", "1234", "5678"},
      {"1234/ FACTURE No 5678", "1234", "5678"},
      {"1234/REF FACTURE N\xF8 5678", "1234", "5678"},
      {"1234/FACTURE N\xF8" "5678", "1234", "5678"},
      {"742/A", "742", ""},
      {"A12/3", "", "3"},
      // Without "/", " N" separates; part 2 then begins with the "N".
      {"742 N\xF8 12", "742", ""},
      {"742 N\xF8 FACTURE N\xF8 12", "742", "12"},
      {"74212345678", "", ""},
      {"-1", "", ""},
      {"742/-1", "742", ""},
      {"", "", ""},
      {"    ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(SplitDocumentNumber(c.text, 1), c.part1);
    EXPECT_EQ(SplitDocumentNumber(c.text, 2), c.part2);
  }
}

}  // namespace
}  // namespace scan
