// Files and directories a termination signal removes before the program dies of that signal.
#pragma once

// Enters the file `path` in a fixed table and, on first use, installs the handlers (SIGINT,
// SIGTERM and, where they exist, SIGHUP, SIGPIPE and SIGXFSZ): each removes every entry, then
// restores the default action and raises the signal again. Returns the entry's slot, or -1 when
// the table is full or the path too long (it is then left to the next run's clean-up).
int AddCleanupFile(const char* path);

#ifndef _WIN32
// Enters the directory `path`, holding files named `prefix`, a number of six digits from 1 to the
// entry's count, and `suffix`: a signal removes them and then the directory.
int AddCleanupDirectory(const char* path, const char* prefix, const char* suffix);

// Sets how many numbered files the directory entry `slot` may hold; harmless for -1.
void SetCleanupCount(int slot, unsigned count);
#endif

// Takes entry `slot` out of the table; harmless for -1.
void RemoveCleanup(int slot);
