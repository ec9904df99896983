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

std::string SiteFromPath(const std::string& path, const std::string& directoryText);

}  // namespace scan
