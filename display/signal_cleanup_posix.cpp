// Termination signals' cleanup on POSIX systems: the files removed, then the signal raised again.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "display/signal_cleanup.h"

namespace {

enum Kind : int { kFree, kClaimed, kFile, kDirectory };

struct Entry {
    std::atomic<int> kind{kFree};
    std::atomic<unsigned> count{0};
    char path[PATH_MAX];
    char prefix[32];
    char suffix[16];
};

constexpr int kEntries = 16;
Entry table[kEntries];
std::atomic<bool> installed{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

// `path`/`prefix`NNNNNN`suffix` into `out`, without the library's formatting.
void NumberedName(const Entry& entry, unsigned number, char* out) {
    std::size_t at = 0;
    for (const char* part : {entry.path, "/", entry.prefix}) {
        for (; *part != '\0'; ++part) {
            out[at++] = *part;
        }
    }
    char digits[10];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    for (int pad = length; pad < 6; ++pad) {
        out[at++] = '0';
    }
    while (length > 0) {
        out[at++] = digits[--length];
    }
    for (const char* part = entry.suffix; *part != '\0'; ++part) {
        out[at++] = *part;
    }
    out[at] = '\0';
}

// Only async-signal-safe calls: unlink, rmdir, sigaction, raise.
void RemoveAndDie(int signal) {
    char name[PATH_MAX + 64];
    for (Entry& entry : table) {
        const int kind = entry.kind.load();
        if (kind == kFile) {
            unlink(entry.path);
        } else if (kind == kDirectory) {
            for (unsigned number = 1; number <= entry.count.load(); ++number) {
                NumberedName(entry, number, name);
                unlink(name);
            }
            rmdir(entry.path);
        }
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // NOTE: the signal stays blocked until the handler returns; then its default action ends the
    // program, so that the parent sees it die of that signal.
    raise(signal);
}

void InstallOnce() {
    if (installed.exchange(true)) {
        return;
    }
    for (const int signal : kSignals) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) {
            continue;  // NOTE: a signal the parent had ignored (nohup, a SIGPIPE-ignoring shell)
                       // stays so
        }
        struct sigaction action {};
        action.sa_handler = RemoveAndDie;
        sigfillset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

bool Fits(const char* text, std::size_t room) {
    return std::strlen(text) < room;
}

int Add(Kind kind, const char* path, const char* prefix, const char* suffix) {
    if (!Fits(path, PATH_MAX - 32) || !Fits(prefix, sizeof Entry::prefix) ||
        !Fits(suffix, sizeof Entry::suffix)) {
        return -1;
    }
    InstallOnce();
    for (int slot = 0; slot < kEntries; ++slot) {
        int expected = kFree;
        if (table[slot].kind.compare_exchange_strong(expected, kClaimed)) {
            Entry& entry = table[slot];
            std::strcpy(entry.path, path);
            std::strcpy(entry.prefix, prefix);
            std::strcpy(entry.suffix, suffix);
            entry.count = 0;
            entry.kind = kind;  // complete before the handler may look at it
            return slot;
        }
    }
    return -1;
}

}  // namespace

int AddCleanupFile(const char* path) {
    return Add(kFile, path, "", "");
}

int AddCleanupDirectory(const char* path, const char* prefix, const char* suffix) {
    return Add(kDirectory, path, prefix, suffix);
}

void SetCleanupCount(int slot, unsigned count) {
    if (slot >= 0) {
        table[slot].count = count;
    }
}

void RemoveCleanup(int slot) {
    if (slot >= 0) {
        table[slot].kind = kFree;
    }
}
