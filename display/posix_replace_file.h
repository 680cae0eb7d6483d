// Replacing a file's contents so that a reader sees either the old file or the new one, whole.
#pragma once

#include <string>
#include <string_view>

// Writes `contents` to a new file beside `path` (beside the file it leads to, for a link), syncs
// it, gives it the old file's permissions (a new file those of the umask) and renames it over the
// old. Termination signals wait until the file is in place or removed; on failure `error` is one
// line naming the path and the reason, and `path` is unchanged.
bool ReplaceFileContents(const std::string& path, std::string_view contents, std::string& error);
