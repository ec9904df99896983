// Where the system's fixed texts point on this platform: the local projects
// root, the network root, the window's default field texts, the two local
// XML files and the production server. Kept in one place so that a build
// for another platform changes only this unit. Like every path inside the
// system they are 8-bit (Windows-1252) texts: convert with Utf8FromCp1252
// at the file-system calls.
#pragma once

#include <string>

namespace scan {

constexpr char kPathSeparator = '/';

std::string LocalRoot();    // $HOME/projects
std::string NetworkRoot();  // /mnt/p

std::string DefaultDirectory();  // spool folder field
std::string DefaultBaseName();   // database field
std::string DefaultHost();       // web application base address

std::string ParametersFile();  // the parameter document's local copy
std::string ResultsFile();     // the last report reply

// Host name of the production web server: the ProductionHost setting (the
// environment variable of that name), with a built-in default.
std::string ProductionHost();
std::string ProductionBaseAddress();

}  // namespace scan
