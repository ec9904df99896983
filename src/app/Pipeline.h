// The stages of one spool file that belong to the pipeline itself: reading
// the file, finding the header end and the layout, the gate of new documents
// and the log line of a listed document. The order of all stages is in
// Scanner::ProcessSpoolFile.
#pragma once

#include <cstddef>
#include <string>

#include "app/ScanHost.h"
#include "spool/SpoolDocument.h"

namespace scan {

// The largest spool file read. Printed documents are a few kilobytes; the
// limit bounds the memory one file can take (it is held more than once).
constexpr size_t kMaxSpoolFileBytes = size_t{128} << 20;

// Reads the whole file, refusing one that another process holds open for
// writing, one that is not a regular file (a device, a pipe, a socket, or a
// link to one) and one larger than the limit; sets WholeText, the working
// text and sFichier.
void ReadSpoolFile(SpoolDocument& doc);

// Finds the header end (CR LF and 30 blanks) and the layout. False ends the
// processing of the file: there is no header end.
bool DetectLayout(SpoolDocument& doc);

// False drops a new document while new documents are not asked for.
bool GateNewDocument(const SpoolDocument& doc, bool newDocumentsWanted);

// Counts the document and writes its log line.
void ListDocument(const SpoolDocument& doc, long& DocumentsListed, long FilesScanned,
                  ScanHost& host);

}  // namespace scan
