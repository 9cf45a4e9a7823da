// The folder a command keeps its work file in while it runs. Given with --work-dir it is that
// folder (made when missing); otherwise a folder of the command's own in the system's temporary
// folder, so that nothing is left in the current folder and two commands running at once never
// share a work file. The folder the command made is removed when it ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "text/language.h"

namespace quenzar::cli {

class WorkFolder {
public:
    // The folder of --work-dir (empty: none given), made when missing; nothing, with the reason on
    // standard error ("salvage COMMAND: ..."), when it cannot be made.
    static std::optional<WorkFolder> open(const std::filesystem::path& given, std::string_view command,
                                          text::Language language);

    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&&) = delete;
    WorkFolder(const WorkFolder&) = delete;
    ~WorkFolder();

    const std::filesystem::path& path() const { return path_; }

private:
    WorkFolder(std::filesystem::path path, bool made) : path_(std::move(path)), made_(made) {}

    std::filesystem::path path_;
    bool made_ = false;  // a temporary folder of this command: removed at its end when empty
};

}  // namespace quenzar::cli
