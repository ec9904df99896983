// The start-up work of the window's first activation: the switch of the
// three fields to their network variants when the local spool folder is
// missing, then the fetch of the parameter document when it is stale. A
// failed request, or a reply that would not load as the parameter document,
// shows in the status label and leaves the earlier file; a parameter file
// that cannot be written raises a Failure for the window to show.
#pragma once

#include "app/ScanHost.h"
#include "web/HttpClient.h"

namespace scan {
void FormActivateWork(ScanHost& host, HttpClient& http);
}
