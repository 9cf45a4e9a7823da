// The files a restore wrote, without the lists it writes of its own beside them (the manifest,
// the list of damaged files), as "PATH MD5" lines.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "support/temp_folder.h"

namespace quenzar::testsupport {

inline std::set<std::string> restoredFilesWithMd5(const std::filesystem::path& folder) {
    std::set<std::string> files;
    for (const std::string& line : filesWithMd5(folder)) {
        if (!line.starts_with("QuenzarSalvage-restored")) files.insert(line);
    }
    return files;
}

}  // namespace quenzar::testsupport
