// The Linux program's entry: the flight, steered or replayed, or the answer to --help or
// --version.
#include "app/flyover_command.h"
#include "display/x11_end_signals.h"

int main(int argc, char** argv) {
    return RunFlyoverCommand(argc, argv, WatchEndSignals);
}
