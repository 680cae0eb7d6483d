// Replacing a file's contents so that a reader sees either the old file or the new one, whole.
#pragma once

#include <string>
#include <string_view>

// Writes `contents` to a new file beside `path` (beside the file a link leads to, or names when
// dangling), syncs it, gives it the old file's mode and owner (a new file the umask's mode) and
// renames it over the old; a file with other hard links is refused. Termination signals wait until
// the file is in place or removed; on failure `error` is one line naming the path and the reason,
// and `path` is unchanged.
bool ReplaceFileContents(const std::string& path, std::string_view contents, std::string& error);
