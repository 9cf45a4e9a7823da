// Times and paths of restored files on Windows, through the wide functions.
#include <windows.h>

#include <string>

#include "platform/restored_files.h"

namespace quenzar::platform {
namespace {

FILETIME fileTimeOf(std::uint64_t value) {
    FILETIME time{};
    time.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

}  // namespace

bool setFileTimes(const std::filesystem::path& file, const FileTimes& times) {
    const std::wstring path = longPathForm(file).wstring();
    const HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const FILETIME created = fileTimeOf(times.created), accessed = fileTimeOf(times.accessed),
                   modified = fileTimeOf(times.modified);
    // A null pointer leaves that time as it is.
    const bool set = SetFileTime(handle, times.created != 0 ? &created : nullptr,
                                 times.accessed != 0 ? &accessed : nullptr,
                                 times.modified != 0 ? &modified : nullptr) != 0;
    CloseHandle(handle);
    return set;
}

std::filesystem::path longPathForm(const std::filesystem::path& path) {
    const std::wstring text = path.wstring();
    if (text.size() < MAX_PATH || text.rfind(L"\\\\?\\", 0) == 0 || !path.is_absolute()) return path;
    // The prefixed form is taken literally: "/" is no separator there, nor are "." and "..".
    std::wstring normal = path.lexically_normal().make_preferred().wstring();
    if (normal.rfind(L"\\\\", 0) == 0) return std::filesystem::path(L"\\\\?\\UNC\\" + normal.substr(2));
    return std::filesystem::path(L"\\\\?\\" + normal);
}

}  // namespace quenzar::platform
