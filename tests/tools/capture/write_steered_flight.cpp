// Writes the steered fixture record to the file named by its one argument: how
// tests/tools/capture/steered.flight was made.
#include <cstdio>

#include "tests/tools/capture/steered_flight.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_steered_flight FILE\n");
        return 2;
    }
    const std::vector<std::uint8_t> bytes = SteeredFixtureRecord();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "write_steered_flight: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}
