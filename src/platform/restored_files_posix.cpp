// Times and paths of restored files on Linux.
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/restored_files.h"

namespace quenzar::platform {
namespace {

// FILETIME counts from 1601; Unix time from 1970, 11,644,473,600 seconds later.
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ull;

timespec timeSpecOf(std::uint64_t fileTime) {
    timespec spec{};
    if (fileTime == 0) {
        spec.tv_nsec = UTIME_OMIT;
        return spec;
    }
    // A time before 1970 is kept as such: the seconds go negative, the nanoseconds stay positive.
    const std::int64_t steps = static_cast<std::int64_t>(fileTime - kUnixEpochFileTime);
    std::int64_t seconds = steps / 10000000;
    std::int64_t rest = steps % 10000000;
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    spec.tv_sec = static_cast<time_t>(seconds);
    spec.tv_nsec = static_cast<long>(rest * 100);
    return spec;
}

}  // namespace

bool setFileTimes(const std::filesystem::path& file, const FileTimes& times) {
    // Linux keeps no creation time that a program may set.
    const timespec both[2] = {timeSpecOf(times.accessed), timeSpecOf(times.modified)};
    return ::utimensat(AT_FDCWD, file.c_str(), both, AT_SYMLINK_NOFOLLOW) == 0;
}

std::filesystem::path longPathForm(const std::filesystem::path& path) { return path; }

}  // namespace quenzar::platform
