// SIGINT and SIGTERM as a close request: the handler only sets a flag, which the program's loop
// looks at between events (a handler may do nothing more).
#pragma once

namespace platform {

// Installs the handlers; a second call does nothing more.
void InstallStopSignals();
bool StopRequested();
// Clears the flag (tests, a second run in one process).
void ClearStopRequest();

}  // namespace platform
