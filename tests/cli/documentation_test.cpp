// The manual page and the bash completion installed with salvage name every option each command's
// help names, and the manual page formats without a warning.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "support/temp_folder.h"

namespace quenzar::cli {
namespace {

namespace ts = quenzar::testsupport;

std::string fileText(const std::string& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::set<std::string> optionsIn(const std::string& text) {
    std::set<std::string> options;
    const std::regex option(R"(--[a-z][a-z0-9-]*[a-z0-9])");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), option); m != std::sregex_iterator(); ++m) {
        options.insert(m->str());
    }
    return options;
}

TEST(Documentation, ManualPageAndCompletionNameEveryOptionOfTheHelp) {
    const std::string manual = std::regex_replace(fileText(QUENZAR_SOURCE_DIR "/doc/salvage.1"), std::regex(R"(\\-)"), "-");
    const std::string completion = fileText(QUENZAR_SOURCE_DIR "/doc/salvage.bash-completion");
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(completion.empty());
    for (const char* command : {"probe", "read", "disks", "hide", "vdisk", "scan", "view", "analyze", "restore",
                                "consult", "order"}) {
        SCOPED_TRACE(command);
        const std::string help = ts::runCommand(std::string("'") + QUENZAR_SALVAGE_EXE + "' " + command + " --help");
        for (const std::string& option : optionsIn(help)) {
            EXPECT_NE(manual.find(option), std::string::npos) << option << " is missing from the manual page";
            EXPECT_NE(completion.find(option), std::string::npos) << option << " is missing from the completion";
        }
    }
}

TEST(Documentation, ManualPageFormatsCleanly) {
    int exitCode = -1;
    const std::string warnings =
        ts::runCommand("groff -man -ww -z '" QUENZAR_SOURCE_DIR "/doc/salvage.1' 2>&1", &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(warnings, "");
}

TEST(Documentation, CompletionOffersCommandsAndTheirOptions) {
    const ts::TempFolder folder;
    std::ofstream(folder.file("complete.sh"))
        << "source '" QUENZAR_SOURCE_DIR "/doc/salvage.bash-completion'\n"
           "COMP_WORDS=(salvage an); COMP_CWORD=1; _salvage; echo \"${COMPREPLY[*]}\"\n"
           "COMP_WORDS=(salvage restore d.img --dry); COMP_CWORD=3; _salvage; echo \"${COMPREPLY[*]}\"\n"
           "COMP_WORDS=(salvage --lang ru view 0 0 --as fat1); COMP_CWORD=7; _salvage; echo \"${COMPREPLY[*]}\"\n";
    EXPECT_EQ(ts::runCommand("bash '" + folder.file("complete.sh") + "'"), "analyze\n--dry-run\nfat16\n");
}

}  // namespace
}  // namespace quenzar::cli
