// The names of temporary files beside an output: unique to a run, and known again afterwards.
#pragma once

#include <cstdint>
#include <string>

// "BASE.PID-RANDOM.part" (RANDOM 16 hex digits), or ".flyover-PID-RANDOM.part" when that is longer
// than `nameMax` bytes.
std::string TemporaryNameFor(const std::string& base, long pid, std::uint64_t random,
                             std::size_t nameMax);

// True when `name` is a temporary name TemporaryNameFor gives `base` (either form), with `pid`
// set to the process id it holds.
bool IsTemporaryNameFor(const std::string& base, const std::string& name, long& pid);

// The directory part of `path` ("." when it has none, "/" for the root).
std::string DirectoryOf(const std::string& path);
