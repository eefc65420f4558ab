// Atomic file replacement: the bytes go to a temporary file in the target's folder,
// are flushed to disk and renamed over the target, so that a reader sees the old file
// or the new one whole, never a part, and a failure leaves the old file as it was.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// Writes the parts one after another as the new content of path. A symbolic link is
// followed to the file it names (created when it does not exist yet; a relative
// target counts from the link's folder). The file keeps its permission bits; a new
// one gets 0666 less the umask. A target that is not a regular file, or that the user
// may not write, is left alone. False on failure, with the cause in *error when given;
// no temporary file is left behind. Temporary files that an earlier replacement of the
// same file left when it was killed (".NAME.XXXXXX", or "NAME.tmp-XXXXXX" of older
// index writers; regular files of this user that no running replacement holds) are
// removed first.
bool replaceFile(const std::string& path, std::initializer_list<std::string_view> parts,
                 std::string* error = nullptr);

// The same, for content too large to hold at once: write puts it into the open
// temporary file fd and returns true when all of it was written (false with errno set
// otherwise).
bool replaceFile(const std::string& path, const std::function<bool(int fd)>& write,
                 std::string* error = nullptr);

}  // namespace platform
