// SIGTERM, SIGINT and SIGHUP as the end of the screensaver module: seen while it sleeps between
// frames, and ending it even while it waits on an X server that does not answer.
#pragma once

// Installs the handlers: from then on an end signal sets EndSignalled and makes EndSignalFd
// readable, and one that comes inside a server wait ends the process with exit code 0 50 ms
// later unless the wait is over by then.
void WatchEndSignals();

// True once an end signal came.
bool EndSignalled();

// A descriptor that is readable once an end signal came; -1 when none could be made.
int EndSignalFd();

// Begins a stretch of calls that may wait on the X server without a bound; false, and nothing
// begun, once an end signal came.
bool BeginServerWait();

// Ends the stretch that BeginServerWait began: the process then ends by its usual path.
void EndServerWait();
