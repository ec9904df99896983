/*
 * Builds the fixed paths and addresses from a few roots. The environment is read again at each
 * call, so a changed HOME or ProductionHost shows in the next result.
 */
#include "common/Locations.h"

#include <cstdlib>

#include "common/Text.h"

namespace scan {
namespace {
// The file system's names are UTF-8; the texts of the system are 8-bit.
std::string Home() {
  const char* home = std::getenv("HOME");
  // Without HOME the local root becomes "/projects", at the top of the file system.
  return home != nullptr ? Cp1252FromUtf8(home) : "";
}
}  // namespace

std::string LocalRoot() { return Home() + "/projects"; }
std::string NetworkRoot() { return "/mnt/p"; }

std::string DefaultDirectory() { return LocalRoot() + "/drevik/data/spool"; }
std::string DefaultBaseName() { return LocalRoot() + "/drevik/drevikline.db"; }
std::string DefaultHost() { return "http://localhost/drevikBin/drevik.dll/"; }

std::string ParametersFile() { return LocalRoot() + "/drevik/MotrelParams.xml"; }
std::string ResultsFile() { return LocalRoot() + "/drevik/MotrelResults.xml"; }

std::string ProductionHost() {
  const char* host = std::getenv("ProductionHost");
  // An empty setting counts as unset, so the address does not lose its host.
  return host != nullptr && *host != '\0' ? host : "drevik-prod";
}

std::string ProductionBaseAddress() {
  return "http://" + ProductionHost() + "/drevikBin/drevik.dll/";
}

}  // namespace scan
