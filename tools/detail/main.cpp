// flyover-detail: writes a detail image for flyover.
#include <cstdio>

#include "tools/detail/detail_run.h"

int main(int argc, char** argv) {
    return RunDetail(argc, argv, stdin, stdout, stderr);
}
