// The stages of one spool file that belong to the pipeline itself: reading
// the file, finding the header end and the layout, the gate of new documents
// and the log line of a listed document. The order of all stages is in
// Scanner::ProcessSpoolFile.
#pragma once

#include <string>

#include "app/ScanHost.h"
#include "spool/SpoolDocument.h"

namespace scan {

// Reads the whole file, refusing one that another process holds open for
// writing; sets WholeText, the working text and sFichier.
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
