/*
 * Takes the customer block off the front of the working text line by line, in printed order, so
 * every read is paired with an AdvanceLine; a separate step then closes gaps in the address.
 */
#include "spool/CustomerBlock.h"

#include "common/Text.h"
#include "spool/LineReader.h"

namespace scan {

bool ReadCustomerBlock(SpoolDocument& doc) {
  doc.Working.DropFront(doc.HeaderEnd - 1 + 2);

  while (doc.sClient.empty()) {
    if (!HoldsLineEnd(doc)) return false;
    doc.sClient = SplitColumns(doc, CurrentLine(doc));
    if (doc.sClient == "FACTURE ETABLIE POUR LE COMPTE DE" ||
        doc.sClient == "AVOIR ETABLI POUR LE COMPTE DE") {
      // Clearing the name keeps the loop going, so the line after the heading is tried as the
      // name; the flag also makes the address one line shorter below.
      doc.ForAccount = true;
      doc.sClient.clear();
    }
    AdvanceLine(doc);
  }

  doc.sAdresse1 = SplitColumns(doc, CurrentLine(doc));
  AdvanceLine(doc);
  doc.sAdresse2 = SplitColumns(doc, CurrentLine(doc));
  AdvanceLine(doc);
  if (!doc.ForAccount) {
    doc.Adresse3 = SplitColumns(doc, CurrentLine(doc));
    AdvanceLine(doc);
  }

  const std::string town = SplitColumns(doc, CurrentLine(doc));
  doc.sCP = Copy(town, 1, 5);
  // "75001 PARIS" gives sCP "75001" and sVille "PARIS"; without a leading number the whole line is
  // the town.
  if (ReadIntegerOr(doc.sCP, -1) == -1) {
    doc.sCP.clear();
    doc.sVille = town;
  } else {
    doc.sVille = Trim(Copy(town, 6, static_cast<long>(town.size())));
  }

  AdvanceLine(doc);
  return HoldsLineEnd(doc);
}

void CompactAddressLines(SpoolDocument& doc) {
  // Two shifts are enough to bring a lone third line up to sAdresse1.
  for (int k = 0; k < 2 && doc.sAdresse1.empty(); ++k) {
    doc.sAdresse1 = std::move(doc.sAdresse2);
    doc.sAdresse2 = std::move(doc.Adresse3);
    doc.Adresse3.clear();
  }
  if (doc.sAdresse2.empty()) {
    doc.sAdresse2 = std::move(doc.Adresse3);
    doc.Adresse3.clear();
  }
}

}  // namespace scan
