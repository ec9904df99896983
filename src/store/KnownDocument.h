// Whether a spool file's document is already in SPL_DOCS, a duplicate print
// of a stored one, or new; and the dealer site of a short-named file.
#pragma once

#include <string>

#include "spool/SpoolDocument.h"
#include "store/DocumentStore.h"

namespace scan {

// Sets KnownDocument and Site. False ends the processing of the file: a
// short name without a document type, or a duplicate print.
bool TestKnownDocument(SpoolDocument& doc, DocumentStore& store,
                       const std::string& directoryText);

// The folder below the spool roots up to its first "-"; directoryText is the
// spool folder field at that moment.
std::string SiteFromPath(const std::string& path, const std::string& directoryText);

// The file name as SPL_DOCS holds it: the path after its last separator.
std::string FileNameOf(const std::string& path);

// The LIKE pattern of a short name: every "." and "#" becomes "%.".
std::string NamePattern(const std::string& fileName);

}  // namespace scan
