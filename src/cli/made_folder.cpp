#include "cli/made_folder.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "cli/command_texts.h"
#include "cli/terminal.h"

namespace quenzar::cli {
namespace {

constexpr text::TextPair kFolderNotMade{"%s: папка %s не создается: %s\n", "%s: the folder %s cannot be made: %s\n"};

}  // namespace

bool madeFolder(const std::filesystem::path& folder, std::string_view command, text::Language language) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error && std::filesystem::is_directory(folder, error)) return true;
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    printIn(stderr, language, kFolderNotMade, ("salvage " + std::string(command)).c_str(),
            terminalSafe(folder.string()).c_str(), terminalSafe(error.message()).c_str());
    return false;
}

}  // namespace quenzar::cli
