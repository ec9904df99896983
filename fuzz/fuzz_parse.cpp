// The bytes of one spool file through every stage of its road that needs
// neither the database nor the network, in the pipeline's order, with the
// sample parameter document loaded once. None of these stages may fail:
// any exception, crash or sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/Pipeline.h"
#include "common/Text.h"
#include "loyalty/LoyaltySearch.h"
#include "loyalty/ParameterDocument.h"
#include "spool/Codes.h"
#include "spool/CustomerBlock.h"
#include "spool/Layout1.h"
#include "spool/Layout2.h"
#include "spool/SpoolDocument.h"
#include "spool/Totals.h"
#include "store/KnownDocument.h"
#include "store/Update.h"

namespace {

const scan::ParameterDocument* params = nullptr;
volatile size_t sink = 0;

// What reaches the database and the window crosses to UTF-8.
size_t Boundary(const scan::SpoolDocument& doc) {
  size_t n = 0;
  for (const std::string* s : {&doc.sClient, &doc.sMemo, &doc.DocumentTitle, &doc.sVille,
                               &doc.MLItems, &doc.MLExcludeSoc, &doc.email}) {
    n += scan::Cp1252FromUtf8(scan::Utf8FromCp1252(*s)).size();
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::unique_ptr<scan::ParameterDocument> loaded = scan::LoadParameterDocument(
      SPOOLSCAN_SOURCE_DIR "/tests/data/corpus/MotrelParams.xml");
  params = loaded.get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scan::SpoolDocument doc;
  // As ReadSpoolFile leaves the record, without the file.
  doc.SpoolPath = "/spool/NORD-2/0412.spl";
  doc.sFichier = "0412.spl";
  doc.WholeText.assign(reinterpret_cast<const char*>(data), size);
  doc.Working.Assign(doc.WholeText);

  if (!scan::DetectLayout(doc)) return 0;
  if (!scan::ReadCustomerBlock(doc)) return 0;
  if (doc.TypeDMS == "1") {
    if (!scan::ReadLayout1Fields(doc, *params)) return 0;
  } else {
    if (!scan::ReadLayout2Fields(doc)) return 0;
  }
  scan::ReadTotals(doc);
  scan::ParseDocumentTitle(doc);
  // The site removals, on texts of the document.
  doc.Site = scan::SiteFromPath(doc.sAdresse1 + "/" + doc.sFichier, doc.sVille);
  scan::CutDocumentNumber(doc);
  scan::SearchLoyaltyItems(doc, *params);
  scan::FindExcludedCompany(doc, *params);
  const std::string code = scan::DocumentTypeCode(doc.TypeDocument);
  const std::string part1 = scan::SplitDocumentNumber(doc.DocumentNumberText, 1);
  const std::string part2 = scan::SplitDocumentNumber(doc.DocumentNumberText, 2);
  if (code.empty()) __builtin_trap();  // never empty: TypeDoc is never null
  // The column list compacts the address lines, applies the sign rule and
  // converts every value, as the update of a known document does.
  const scan::ColumnList list = scan::BuildColumnList(doc);
  if (list.size() != (doc.TypeDMS == "2" ? 49u : 46u)) __builtin_trap();
  sink = Boundary(doc) + part1.size() + part2.size();
  return 0;
}
