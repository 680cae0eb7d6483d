// What the POSIX replacements of a file and of a directory share: temporary names beside the
// target, made exclusively, and the clean-up of those a killed run left.
#pragma once

#include <functional>
#include <string>

// Makes a new entry beside `target` under a fresh temporary name with `make`, which returns a
// value >= 0 or -1 with errno set (EEXIST: another name is tried, a bounded number of times).
// On failure `reason` says why.
bool MakeBeside(const std::string& target, const std::function<int(const char*)>& make,
                std::string& temporary, int& result, std::string& reason);

// Removes the temporary files and directories beside `target` whose run is no longer alive.
void RemoveStaleTemporaries(const std::string& target);

// "WHAT (the reason errno gives)" into `reason`; returns false.
bool Reason(const char* what, std::string& reason);
