// Mistyped commands as people type them: each gets one line naming the problem (the nearest known
// option or command where one is near) and one line pointing to the help, on standard error, with
// exit code 2 and nothing on standard output; the help and the version are asked for by name.
#include <gtest/gtest.h>

#include <string>

#include "support/fixture_manifest.h"
#include "support/temp_folder.h"

namespace quenzar::cli {
namespace {

namespace ts = quenzar::testsupport;

std::string salvage() { return std::string("'") + QUENZAR_SALVAGE_EXE + "'"; }

// Standard error only; standard output is checked to be empty.
std::string errorsOf(const std::string& arguments, int* exitCode) {
    int stdoutExit = -1;
    EXPECT_EQ(ts::runCommand(salvage() + " " + arguments + " 2>/dev/null", &stdoutExit), "") << arguments;
    return ts::runCommand(salvage() + " " + arguments + " 2>&1 >/dev/null", exitCode);
}

TEST(UsageErrors, OneLineNamesTheProblemAndOnePointsToTheHelp) {
    struct Case {
        const char* arguments;
        const char* problem;
    };
    const Case cases[] = {
        {"anlyze disk.img", "salvage: unknown command \"anlyze\"; did you mean analyze?"},
        {"--imag disk.img probe", "salvage: unknown option --imag; did you mean --image?"},
        {"", "salvage: missing command"},
        {"scan", "salvage scan: missing DISK | IMAGE"},
        {"scan 0 --form 3", "salvage scan: unknown option --form; did you mean --from?"},
        {"scan 0 --from 100 --to 50", "salvage scan: the LBA after --to must be greater than the one after --from"},
        {"read 0 1 --hexx", "salvage read: unknown option --hexx; did you mean --hex?"},
        {"read 0", "salvage read: missing LBA"},
        {"read 0 1 --retries 200", "salvage read: --retries: \"200\" is not a valid value"},
        {"view 0 0 --as table", "salvage view: --as: \"table\" is not a valid value"},
        {"vdisk 0 --boot 63 --mft 2048", "salvage vdisk: --boot and --mft cannot be given together"},
        {"hide", "salvage hide: missing DISK"},
        {"disks --lnag ru", "salvage disks: unknown option --lnag; did you mean --lang?"},
        {"consult --name", "salvage consult: --name needs a value"},
        {"order D --nme x", "salvage order: unknown option --nme; did you mean --name?"},
        {"probe extra", "salvage probe: unexpected argument \"extra\""},
        {"scan 0 --zzzzzz", "salvage scan: unknown option --zzzzzz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        int exitCode = -1;
        const std::string errors = errorsOf(c.arguments, &exitCode);
        EXPECT_EQ(exitCode, 2);
        const std::string command = std::string(c.problem).substr(0, std::string(c.problem).find(':'));
        EXPECT_EQ(errors, std::string(c.problem) + "\nSee " + command + " --help\n");
    }
}

TEST(UsageErrors, RussianProblemsHaveNoEnglishWords) {
    int exitCode = -1;
    EXPECT_EQ(errorsOf("--lang ru restor", &exitCode),
              ts::utf8(u8"salvage: неизвестная команда \"restor\"; может быть, restore?\nСправка: salvage --help\n"));
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(errorsOf("consult --lang ru --description", &exitCode),
              ts::utf8(u8"salvage consult: после --description не указано значение\nСправка: salvage consult --help\n"));
}

TEST(UsageErrors, HelpAndVersionAreAskedForByName) {
    int exitCode = -1;
    const std::string version = ts::runCommand(salvage() + " --version", &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(version.rfind("salvage ", 0), 0u) << version;
    EXPECT_NE(version.find('.'), std::string::npos) << version;
    for (const char* command : {"probe", "read", "disks", "hide", "unhide", "vdisk", "scan", "view", "analyze", "restore",
                                "consult", "order"}) {
        SCOPED_TRACE(command);
        const std::string byHelp = ts::runCommand(salvage() + " help " + command, &exitCode);
        EXPECT_EQ(exitCode, 0);
        EXPECT_NE(byHelp.find(std::string("usage: salvage ") + command), std::string::npos) << byHelp;
        EXPECT_EQ(ts::runCommand(salvage() + " " + command + " --help", &exitCode), byHelp);
        EXPECT_EQ(exitCode, 0);
    }
}

}  // namespace
}  // namespace quenzar::cli
