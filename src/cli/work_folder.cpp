#include "cli/work_folder.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "cli/command_texts.h"
#include "cli/terminal.h"

namespace quenzar::cli {
namespace {

constexpr text::TextPair kWorkFolderNotMade{"%s: папка для рабочего файла %s не создается: %s\n",
                                            "%s: the folder for the work file, %s, cannot be made: %s\n"};

// A folder of a fresh name under the system's temporary folder; create_directory says whether
// the name was free, so two commands never take the same one.
std::optional<std::filesystem::path> makeTemporaryFolder(std::error_code& error) {
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return std::nullopt;
    std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "salvage-%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        const std::filesystem::path folder = base / name;
        if (std::filesystem::create_directory(folder, error)) return folder;
        if (error) return std::nullopt;
    }
    error = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

}  // namespace

std::optional<WorkFolder> WorkFolder::open(const std::filesystem::path& given, std::string_view command,
                                           text::Language language) {
    std::error_code error;
    if (given.empty()) {
        if (std::optional<std::filesystem::path> folder = makeTemporaryFolder(error)) return WorkFolder(*folder, true);
        std::error_code ignored;
        const std::string base = std::filesystem::temp_directory_path(ignored).string();
        printIn(stderr, language, kWorkFolderNotMade, ("salvage " + std::string(command)).c_str(),
                terminalSafe(base).c_str(), terminalSafe(error.message()).c_str());
        return std::nullopt;
    }
    std::filesystem::create_directories(given, error);
    if (error || !std::filesystem::is_directory(given, error)) {
        if (!error) error = std::make_error_code(std::errc::not_a_directory);
        printIn(stderr, language, kWorkFolderNotMade, ("salvage " + std::string(command)).c_str(),
                terminalSafe(given.string()).c_str(), terminalSafe(error.message()).c_str());
        return std::nullopt;
    }
    return WorkFolder(given, false);
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept : path_(std::move(other.path_)), made_(other.made_) {
    other.made_ = false;
}

WorkFolder::~WorkFolder() {
    // Only the folder this command made, and only once the work file has left it: whatever else
    // is in it is not ours to delete.
    if (made_) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
}

}  // namespace quenzar::cli
