// What the restore needs of the target's file system beyond writing bytes: a restored file keeps
// the times its record gives, and on Windows a path longer than the classic 260 characters is
// still opened (the "\\?\" form, which the wide functions take up to 32,767 characters).
#pragma once

#include <cstdint>
#include <filesystem>

namespace quenzar::platform {

// The times of a file as NTFS keeps them: FILETIME values (100-nanosecond steps since
// 1601-01-01, UTC); 0 for a time not known, which is then left as it is.
struct FileTimes {
    std::uint64_t created = 0;
    std::uint64_t modified = 0;
    std::uint64_t accessed = 0;
};

// Gives an existing plain file these times: modification and access times everywhere (Linux:
// utimensat to the nanosecond the file system keeps), the creation time too on Windows
// (SetFileTime). Returns whether the system took them.
bool setFileTimes(const std::filesystem::path& file, const FileTimes& times);

// The form of an absolute path that the system opens whatever its length: on Windows a path of
// 260 characters or more gets the "\\?\" prefix (or "\\?\UNC\" for a share); elsewhere, and for
// a shorter path, the path as it is.
std::filesystem::path longPathForm(const std::filesystem::path& path);

}  // namespace quenzar::platform
