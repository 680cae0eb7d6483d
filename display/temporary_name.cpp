// Temporary names beside an output: made from a process id and a random part, and known again.
#include "display/temporary_name.h"

#include <cstdio>

namespace {

constexpr char kShortPrefix[] = ".flyover-";
constexpr char kSuffix[] = ".part";
// Must equal the width in Tail's "%016llx", as IsTail accepts exactly this many digits.
constexpr std::size_t kRandomDigits = 16;

std::string Tail(long pid, std::uint64_t random) {
    char text[64];
    std::snprintf(text, sizeof text, "%ld-%016llx%s", pid, static_cast<unsigned long long>(random),
                  kSuffix);
    return text;
}

// True when `tail` is "PID-RANDOM.part"; `pid` set from it.
bool IsTail(const std::string& tail, long& pid) {
    const std::size_t dash = tail.find('-');
    const std::size_t suffix = sizeof kSuffix - 1;
    // For pid 123 the dash is at 3 and the size must be 3 + 1 + 16 + 5 = 25; this exact length
    // keeps the digit loops below in range.
    if (dash == 0 || dash == std::string::npos || dash > 10 ||
        tail.size() != dash + 1 + kRandomDigits + suffix ||
        tail.compare(tail.size() - suffix, suffix, kSuffix) != 0) {
        return false;
    }
    // Overwritten before the random digits are checked, so `pid` has meaning only when the result
    // is true.
    pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (tail[i] < '0' || tail[i] > '9') {
            return false;
        }
        pid = pid * 10 + (tail[i] - '0');
    }
    for (std::size_t i = dash + 1; i < dash + 1 + kRandomDigits; ++i) {
        const char c = tail[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string TemporaryNameFor(const std::string& base, long pid, std::uint64_t random,
                             std::size_t nameMax) {
    const std::string tail = Tail(pid, random);
    const std::string full = base + "." + tail;
    // With base "a.ppm" and pid 123 the full name takes 5 + 1 + 25 = 31 bytes; the short form is
    // not itself checked against `nameMax`.
    return full.size() <= nameMax ? full : kShortPrefix + tail;
}

bool IsTemporaryNameFor(const std::string& base, const std::string& name, long& pid) {
    const std::size_t shortPrefix = sizeof kShortPrefix - 1;
    // The short form carries no base, so it matches whatever `base` is. A failure here falls
    // through to the long form, as a base may itself begin with this prefix.
    if (name.compare(0, shortPrefix, kShortPrefix) == 0 && IsTail(name.substr(shortPrefix), pid)) {
        return true;
    }
    return name.size() > base.size() + 1 && name.compare(0, base.size(), base) == 0 &&
           name[base.size()] == '.' && IsTail(name.substr(base.size() + 1), pid);
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "out/a" gives "out"; "/a" needs its own case, since the text before its slash is empty.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
