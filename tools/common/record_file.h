// A flight record file read whole, within the size any record can have, and opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/flight_record.h"

// How messages name the record file `path`: "standard input" for "-".
std::string RecordFileName(const std::string& path);

// Reads the record at `path` ("-": standard input) into `bytes` and opens it into `reader`, which
// refers to `bytes`. Only a regular file is read (a FIFO would block), and none larger than
// kMaxRecordFileBytes. On failure `error` is one line naming the file and the fault.
bool LoadRecord(const std::string& path, std::vector<std::uint8_t>& bytes, RecordReader& reader,
                std::string& error);
