#include "app/StartUp.h"

#include "app/Scanner.h"
#include "common/Locations.h"
#include "common/Text.h"
#include "loyalty/ParameterDocument.h"
#include "web/Exchange.h"

namespace scan {

void FormActivateWork(ScanHost& host, HttpClient& http) {
  // No local spool folder: this machine works from the network share and
  // the production server. The parameter document stays local.
  if (!FolderExists(host.DirectoryText())) {
    host.SetDirectoryText(ReplaceAll(host.DirectoryText(), LocalRoot(), NetworkRoot()) + "QDS");
    host.SetBaseNameText(ReplaceAll(host.BaseNameText(), LocalRoot(), NetworkRoot()));
    host.SetHostText(ProductionBaseAddress());
  }
  // A reply that the scan could not use as its parameter document does not
  // replace the earlier one, which stays stale and is asked for again.
  const std::string file = ParametersFile();
  FetchIfStale(http, host, host.CtrlKeyDown(), host.HostText() + "ReportSPL?GetXml=1", file,
               [&file](const std::string& bytes) { return ParameterDocumentFault(bytes, file); });
}

}  // namespace scan
