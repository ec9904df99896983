// The parameter document as the web application might serve it: loaded
// from its local file, then read through every selection the scanner makes,
// the selections with a value fed with the document's own texts (quotes and
// apostrophes included) and with fixed ones. A malformed document must fail
// with the reader's message and nothing else; a loaded one must read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/Failure.h"
#include "loyalty/LoyaltySearch.h"
#include "loyalty/ParameterDocument.h"
#include "spool/Layout1.h"
#include "spool/SpoolDocument.h"

namespace {

std::string path;

std::vector<std::string> Read(scan::XmlCursor cursor, const char* child) {
  std::vector<std::string> values;
  for (; !cursor.Eof(); cursor.Next()) values.push_back(cursor.ChildText(child));
  return values;
}

// A sample document in the middle of its road: customer block read.
scan::SpoolDocument SampleDocument() {
  scan::SpoolDocument doc;
  doc.TypeDMS = "1";
  doc.TypeDocument = "FACTURE";
  doc.sCategorie = "APV";
  doc.sAtelier = "MECANIQUE";
  doc.sClient = "TRANSPORTS LEBLANC SARL";
  doc.WholeText = std::string(31, '\n');
  for (int i = 0; i < 31; ++i) doc.WholeText += "VIDANGE : HUILE AMORTISSEUR AV\r\n";
  const std::string body =
      "FACTURE N\xF8 742/1 du 15/03/24\r\n\r\n"
      "NUMERO D'ORDRE : 0012345 APV/MECANIQUE                  JEAN.DUPONT@ORANGE.FR\r\n"
      "TYPE   PAGE : 1\r\nRENAULT CLIO\r\n       CLIO\r\n";
  doc.Working.Assign(body);
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  path = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/fuzz_params." +
         std::to_string(getpid()) + ".xml";
  std::atexit([] { std::remove(path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) __builtin_trap();
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  std::unique_ptr<scan::ParameterDocument> doc;
  try {
    doc = scan::LoadParameterDocument(path);
  } catch (const scan::Failure& refused) {
    if (std::string(refused.what()).rfind("TXMLCursor.Load FileName", 0) != 0) __builtin_trap();
    return 0;
  }

  Read(scan::SelectExcludedMailPrefixes(*doc), "ExclMail");
  std::vector<std::string> values = {"", "APV", "MECANIQUE", "n.a.", "V\xE9hicules",
                                     "O'REILLY \"&\" [1]/x", "')]|//*|a['"};
  for (const std::string& v : Read(scan::SelectSearchItems(*doc), "LibelleInfo")) values.push_back(v);
  for (const std::string& v : Read(scan::SelectExcludedCompanies(*doc), "ExclSoc")) values.push_back(v);
  for (const std::string& v : values) {
    Read(scan::SelectCategoriesEqual(*doc, v), "sCate");
    Read(scan::SelectWorkshopsEqual(*doc, v), "AbbrInfo");
  }

  // The stages that read the lists, on a sample document.
  scan::SpoolDocument sample = SampleDocument();
  scan::ReadLayout1Fields(sample, *doc);
  scan::SearchLoyaltyItems(sample, *doc);
  scan::FindExcludedCompany(sample, *doc);
  return 0;
}
