// The program's entry on platforms whose entry is main(); it takes no arguments.
#include "app/flyover.h"

int main() {
    return RunFlyover();
}
