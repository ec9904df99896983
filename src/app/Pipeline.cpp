#include "app/Pipeline.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include "app/Scanner.h"
#include "common/Failure.h"
#include "common/Locations.h"
#include "common/RegularFile.h"
#include "common/Text.h"
#include "loyalty/LoyaltySearch.h"
#include "loyalty/ParameterDocument.h"
#include "spool/CustomerBlock.h"
#include "spool/Layout1.h"
#include "spool/Layout2.h"
#include "spool/Totals.h"
#include "store/DocumentStore.h"
#include "store/KnownDocument.h"
#include "store/Update.h"
#include "store/VehicleChecks.h"
#include "web/Exchange.h"

namespace scan {
namespace {

[[noreturn]] void OpenFailure(const std::string& path, const std::string& reason) {
  throw Failure("Impossible d'ouvrir le fichier \"" + path + "\". " + reason);
}
[[noreturn]] void OpenFailure(const std::string& path, int error) {
  OpenFailure(path, Cp1252FromUtf8(std::strerror(error)));
}

[[noreturn]] void TooLarge(const std::string& path) {
  OpenFailure(path, "Il d\xE9passe la taille limite de " +
                        std::to_string(kMaxSpoolFileBytes >> 20) + " Mo.");
}

// Drops the read lease, before the file is closed.
struct Lease {
  int fd = -1;
  ~Lease() {
    if (fd >= 0) fcntl(fd, F_SETLEASE, F_UNLCK);
  }
};

}  // namespace

void ReadSpoolFile(SpoolDocument& doc) {
  // A lease is broken with a signal when another process opens the file for
  // writing; that must not end this one.
  static const bool sigioIgnored = (std::signal(SIGIO, SIG_IGN), true);
  (void)sigioIgnored;

  // A device, a pipe or a socket has no end to read to, and a file past the
  // limit is no printed document: neither is read.
  const RegularFile file(Utf8FromCp1252(doc.SpoolPath), kMaxSpoolFileBytes);
  switch (file.refusal()) {
    case RegularFile::Refusal::kNone:
      break;
    case RegularFile::Refusal::kTooLarge:
      TooLarge(doc.SpoolPath);
    default:
      OpenFailure(doc.SpoolPath, file.Reason());
  }

  // "Shared with nobody": a read lease is refused while any process has the
  // file open for writing. Where leases are not available, read normally.
  Lease lease;
  if (fcntl(file.fd(), F_SETLEASE, F_RDLCK) == 0) {
    lease.fd = file.fd();
  } else if (errno == EAGAIN) {
    OpenFailure(doc.SpoolPath, errno);
  }

  std::string bytes;
  int error = 0;
  switch (ReadWithin(file.fd(), static_cast<size_t>(file.Status().st_size), kMaxSpoolFileBytes,
                     bytes, error)) {
    case ReadOutcome::kWhole:
      break;
    case ReadOutcome::kPastLimit:
      TooLarge(doc.SpoolPath);
    case ReadOutcome::kFailed:
      OpenFailure(doc.SpoolPath, error);
  }

  doc.WholeText = bytes;
  doc.Working.Assign(std::move(bytes));
  const size_t slash = doc.SpoolPath.rfind(kPathSeparator);
  doc.sFichier = slash == std::string::npos ? doc.SpoolPath : doc.SpoolPath.substr(slash + 1);
}

bool DetectLayout(SpoolDocument& doc) {
  static const std::string kHeaderEnd = "\r\n" + std::string(30, ' ');
  doc.HeaderEnd = Pos(kHeaderEnd, doc.Working.View());
  if (doc.HeaderEnd == 0) return false;
  const std::string header = UpperCase(doc.Working.View().substr(0, doc.HeaderEnd));
  const bool two = Pos("KORMELT", header) && Pos("SIRET", header) && Pos("TVA", header);
  doc.TypeDMS = two ? "2" : "1";
  return true;
}

bool GateNewDocument(const SpoolDocument& doc, bool newDocumentsWanted) {
  return doc.KnownDocument || newDocumentsWanted;
}

void ListDocument(const SpoolDocument& doc, long& DocumentsListed, long FilesScanned,
                  ScanHost& host) {
  ++DocumentsListed;
  host.AddLogLine(doc.DocumentTitle + " - " + std::to_string(DocumentsListed) + "/" +
                  std::to_string(FilesScanned));
}

void Scanner::ProcessSpoolFile(const std::string& SpoolPath) {
  // A measurement, when one is set, is told which family of stages runs;
  // releasing the store and the parameter document count with them.
  struct Over {
    StageObserver* observer;
    ~Over() {
      if (observer != nullptr) observer->Done();
    }
  } over{observer_};
  struct Released {
    Scanner& scanner;
    StageFamily family;
    ~Released() { scanner.Enter(family); }
  };
  Enter(StageFamily::Parse);

  SpoolDocument doc;
  doc.SpoolPath = SpoolPath;
  // Declared in this order so that the store is released before the
  // parameter document, however the processing ends.
  std::unique_ptr<ParameterDocument> params;
  Released paramsReleased{*this, StageFamily::ParameterDocument};
  std::unique_ptr<DocumentStore> store;
  Released storeReleased{*this, StageFamily::Store};

  ReadSpoolFile(doc);
  if (!DetectLayout(doc)) return;
  Enter(StageFamily::ParameterDocument);
  params = LoadParameterDocument(ParametersFile());
  Enter(StageFamily::Parse);
  if (!ReadCustomerBlock(doc)) return;
  if (doc.TypeDMS == "1") {
    if (!ReadLayout1Fields(doc, *params)) return;
  } else {
    if (!ReadLayout2Fields(doc)) return;
  }
  ReadTotals(doc);
  Enter(StageFamily::Store);
  store = OpenDocumentStore(host_.BaseNameText());
  Enter(StageFamily::Parse);
  ParseDocumentTitle(doc);
  Enter(StageFamily::Store);
  if (!TestKnownDocument(doc, *store, host_.DirectoryText())) return;
  CheckVehicleAndCustomer(doc, *store);
  Enter(StageFamily::Parse);
  CutDocumentNumber(doc);
  if (!GateNewDocument(doc, host_.NewDocumentsWanted())) return;
  ListDocument(doc, DocumentsListed_, FilesScanned_, host_);
  Enter(StageFamily::ParameterDocument);
  SearchLoyaltyItems(doc, *params);
  FindExcludedCompany(doc, *params);
  if (doc.KnownDocument) {
    Enter(StageFamily::Update);
    UpdateKnownDocument(doc, *store);
  } else {
    Enter(StageFamily::Report);
    host_.ShowLog();  // the window blocks during the request: show which file it is
    ReportNewDocument(http_, host_, doc, host_.HostText());
  }
  Enter(StageFamily::Store);
  CloseDocumentStore(store);
}

}  // namespace scan
