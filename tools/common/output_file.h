// Output files that appear under their name only once complete.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "display/replace_file.h"

struct OutputFile {
    std::string label;        // the option that named it, for messages; empty for an operand
    std::string path;         // as given; "-" for standard output
    Replacement replacement;  // the temporary file and its target; none while written in place
    std::FILE* stream = nullptr;
    bool ownsStream = false;
};

// Opens a temporary file beside `path` (beside the file a link at `path` leads to, or names when
// dangling), removed should a termination signal end the run. For "-" it takes `standardOutput`,
// switched to binary; a device or pipe is written in place. A file with other hard links is
// refused. On failure `error` is one line naming `label`, `path` and the reason.
bool OpenOutputFile(const std::string& label, const std::string& path, std::FILE* standardOutput,
                    OutputFile& file, std::string& error);

// Appends `size` bytes to the file.
bool WriteOutputFile(OutputFile& file, const void* data, std::size_t size, std::string& error);

// Closes the file (standard output is flushed only), its data synced to the disk, still under its
// temporary name.
bool CloseOutputFile(OutputFile& file, std::string& error);

// Closes the file when still open and gives it its final name.
bool CommitOutputFile(OutputFile& file, std::string& error);

// Closes the file and removes it, leaving nothing under either name; harmless when not open.
void DiscardOutputFile(OutputFile& file);

// True when two outputs, each a path or "-" for `standardOutput`, are one file: by name, or as
// one open file (the same file reached through /dev/stdout, a link or another name).
bool SameOutput(const std::string& a, const std::string& b, std::FILE* standardOutput);

// `error` = "LABEL PATH: WHAT (REASON)" (without a label, "PATH: ...") with the reason taken from
// errno; returns false.
bool FileError(const std::string& label, const std::string& path, const char* what,
               std::string& error);
