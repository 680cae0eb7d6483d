// The platform steps under replace_file.h's common ones.
#pragma once

#include <string>

// Renames `from` over `to` and makes the rename reach the disk; on failure `reason` says why.
bool RenameOver(const std::string& from, const std::string& to, std::string& reason);

// Refuses a target that exists and is not a regular file or has other hard links: false with
// `reason` set.
bool AcceptTarget(bool regular, unsigned long links, std::string& reason);
