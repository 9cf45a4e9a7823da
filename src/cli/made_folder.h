// A folder a command writes its result into, made when missing.
#pragma once

#include <filesystem>
#include <string_view>

#include "text/language.h"

namespace quenzar::cli {

// Makes `folder` and the folders above it when missing. False, with the reason on standard error
// ("salvage COMMAND: ..."), when it cannot be made or a file of that name is in the way.
bool madeFolder(const std::filesystem::path& folder, std::string_view command, text::Language language);

}  // namespace quenzar::cli
