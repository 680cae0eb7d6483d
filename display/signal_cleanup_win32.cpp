// Termination signals' cleanup on Windows (SIGINT, SIGTERM): files removed, the signal raised anew.
#include <direct.h>
#include <io.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "display/signal_cleanup.h"

namespace {

constexpr int kEntries = 16;
constexpr std::size_t kPathMax = 260;

struct Entry {
    std::atomic<bool> used{false};
    char path[kPathMax];
};

Entry table[kEntries];
std::atomic<bool> installed{false};

void RemoveAndDie(int signal) {
    for (Entry& entry : table) {
        if (entry.used) {
            _unlink(entry.path);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

int AddCleanupFile(const char* path) {
    if (std::strlen(path) >= kPathMax) {
        return -1;
    }
    if (!installed.exchange(true)) {
        // NOTE: Windows raises only SIGINT (Ctrl+C) and SIGTERM of these; there is no sigaction.
        std::signal(SIGINT, RemoveAndDie);
        std::signal(SIGTERM, RemoveAndDie);
    }
    for (int slot = 0; slot < kEntries; ++slot) {
        Entry& entry = table[slot];
        if (!entry.used) {
            std::strcpy(entry.path, path);
            entry.used = true;
            return slot;
        }
    }
    return -1;
}

void RemoveCleanup(int slot) {
    if (slot >= 0) {
        table[slot].used = false;
    }
}
