// flyover-capture: renders frames of the flight to files, without a window or clock.
#include <cstdio>

#include "tools/capture/capture_run.h"

int main(int argc, char** argv) {
    return RunCapture(argc, argv, stdout, stderr);
}
