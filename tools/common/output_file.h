// Output files that appear under their name only once complete.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct OutputFile {
    std::string label;      // the option that named it, for messages; empty for an operand
    std::string path;       // as given; "-" for standard output
    std::string finalPath;  // what the temporary file becomes, links resolved
    std::string tempPath;   // empty while the file is written in place
    std::FILE* stream = nullptr;
    bool ownsStream = false;
};

// Opens a temporary file beside `path`, or beside the file a link at `path` leads to. For "-" it
// takes `standardOutput`, switched to binary; a device or pipe is written in place. On failure
// `error` is one line naming `label`, `path` and the reason.
bool OpenOutputFile(const std::string& label, const std::string& path, std::FILE* standardOutput,
                    OutputFile& file, std::string& error);

// Opens a temporary file beside `path` that CommitOutputFile renames to `path`, replacing whatever
// entry is there (a link itself rather than what it leads to).
bool OpenReplacement(const std::string& label, const std::string& path, OutputFile& file,
                     std::string& error);

// Appends `size` bytes to the file.
bool WriteOutputFile(OutputFile& file, const void* data, std::size_t size, std::string& error);

// Closes the file (standard output is flushed only), still under its temporary name.
bool CloseOutputFile(OutputFile& file, std::string& error);

// Closes the file when still open and gives it its final name.
bool CommitOutputFile(OutputFile& file, std::string& error);

// Closes the file and removes it, leaving nothing under either name; harmless when not open.
void DiscardOutputFile(OutputFile& file);

// `error` = "LABEL PATH: WHAT (REASON)" (without a label, "PATH: ...") with the reason taken from
// errno; returns false.
bool FileError(const std::string& label, const std::string& path, const char* what,
               std::string& error);
