// The helps and the messages of the command line in both languages: with --lang ru no English
// word, with --lang en no Cyrillic letter.
//
// An "English word" is a run of three or more Latin letters other than what stays as it is in
// either language: options, command words, placeholders and technical names in capitals (DISK,
// LBA, NTFS), NTFS names ($MFT), file names and paths, lists of values (ru|en), texts in double
// quotes that the program writes as they are (JSON keys), the extensions of the filter's
// catalogue and system list, and the few names below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "recovery/search_filter.h"
#include "support/fixture_manifest.h"
#include "support/temp_folder.h"

namespace quenzar::cli {
namespace {

namespace ts = quenzar::testsupport;

// Names of programs, systems and formats that have no Russian name.
const std::set<std::string> kNamesKept{"salvage", "Windows", "Linux", "Ctrl", "Sleuth", "Kit", "fls", "mactime",
                                       "bodyfile"};

const std::set<std::string> kCommandWords{"probe", "read",    "disks",   "hide",    "unhide", "vdisk", "scan",
                                          "view",  "analyze", "restore", "consult", "order",  "help"};

std::string lowerCase(std::string word) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

bool isExtensionOfTheFilter(const std::string& word) {
    const auto named = [&word](const recovery::Extension& extension) {
        std::string name(extension.begin(), extension.end());
        name.erase(name.find_last_not_of(' ') + 1);
        return lowerCase(name) == lowerCase(word);
    };
    return std::any_of(recovery::kCatalogueExtensions.begin(), recovery::kCatalogueExtensions.end(), named) ||
           std::any_of(recovery::kSystemExtensions.begin(), recovery::kSystemExtensions.end(), named);
}

bool isLatinLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The English words of a UTF-8 text, as the header defines them.
std::vector<std::string> englishWordsIn(const std::string& text) {
    // Texts in double quotes are written as they are, whatever the language.
    std::string unquoted;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            unquoted += c;
        }
    }
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < unquoted.size()) {
        const std::size_t begin = unquoted.find_first_not_of(" \n\t,", at);
        if (begin == std::string::npos) break;
        std::size_t end = unquoted.find_first_of(" \n\t,", begin);
        if (end == std::string::npos) end = unquoted.size();
        at = end;
        std::string token = unquoted.substr(begin, end - begin);
        token.erase(0, token.find_first_not_of("([{"));
        token.erase(token.find_last_not_of(")]};.:") + 1);
        if (token.empty() || token[0] == '-' || token[0] == '$') continue;
        if (token.find_first_of("._/|=~:") != std::string::npos) continue;
        for (std::size_t i = 0; i < token.size();) {
            if (!isLatinLetter(token[i])) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < token.size() && isLatinLetter(token[j])) ++j;
            const std::string word = token.substr(i, j - i);
            i = j;
            const bool capitals = std::none_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
            if (word.size() < 3 || capitals || kNamesKept.count(word) != 0 || kCommandWords.count(word) != 0 ||
                isExtensionOfTheFilter(word)) {
                continue;
            }
            words.push_back(word);
        }
    }
    return words;
}

// Whether a UTF-8 text holds a Cyrillic letter (U+0400..U+04FF: lead bytes D0h..D3h).
bool hasCyrillic(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xD0 && byte <= 0xD3;
    });
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += word + " ";
    return text;
}

std::string salvage(const std::string& arguments, int* exitCode = nullptr) {
    return ts::runCommand(std::string("'") + QUENZAR_SALVAGE_EXE + "' " + arguments + " 2>&1", exitCode);
}

// Checks a text given in both languages; `what` names it in a failure.
void expectEachLanguageItsOwn(const std::string& russian, const std::string& english, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(hasCyrillic(russian)) << russian;
    EXPECT_EQ(joined(englishWordsIn(russian)), "") << russian;
    EXPECT_FALSE(hasCyrillic(english)) << english;
    EXPECT_NE(russian, english);
}

TEST(HelpLanguages, EveryHelpIsRussianOrEnglishThroughout) {
    for (const std::string command : {"", "probe", "read", "disks", "hide", "unhide", "vdisk", "scan", "view", "analyze",
                                      "restore", "consult", "order"}) {
        int exitCode = -1;
        const std::string russian = salvage(command + " --help --lang ru", &exitCode);
        EXPECT_EQ(exitCode, 0) << command;
        const std::string english = salvage(command + " --help --lang en", &exitCode);
        EXPECT_EQ(exitCode, 0) << command;
        expectEachLanguageItsOwn(russian, english, "help of " + (command.empty() ? "salvage" : command));
        // The word check finds what it is meant to: the English help has English words.
        EXPECT_NE(joined(englishWordsIn(english)), "") << english;
        if (command.empty()) continue;
        // The help asked for by the help command, with the language before or after the command word.
        EXPECT_EQ(salvage("help " + command + " --lang ru"), russian) << command;
        EXPECT_EQ(salvage("--lang ru help " + command), russian) << command;
        EXPECT_EQ(salvage("--lang en help " + command), english) << command;
    }
}

TEST(HelpLanguages, MessagesOfReadViewProbeAndHideFollowTheLanguage) {
    const ts::Manifest manifest = ts::Manifest::loadFromDir(ts::fixtureDir());
    const auto& image = manifest.image("mbr.img");
    const std::string withImage = "--image '" + (ts::fixtureDir() / "mbr.img").string() + "' ";
    const std::string pastEnd = std::to_string(image.sectors);
    const std::string bootLba = std::to_string(image.volumes().front()->startLba);
    struct Case {
        std::string arguments;
        int exitCode;
    };
    const Case cases[] = {
        {"probe", 0},                                    // every line of the report
        {"read 3 0", 1},                                 // no such disk
        {"read 0 " + pastEnd, 1},                        // beyond the disk's end
        {"view 0 " + pastEnd, 1},                        // a sector that cannot be read
        {"view 0 --boot " + bootLba + " --record 99999999", 1},  // a record the $MFT does not hold
        {"view 0 --boot 1 --record 0", 1},               // no NTFS volume at that LBA
        {"hide 0", -1},                                  // the checks only, nothing written
    };
    for (const Case& c : cases) {
        int exitCode = -1;
        const std::string russian = salvage(withImage + c.arguments + " --lang ru", &exitCode);
        if (c.exitCode >= 0) {
            EXPECT_EQ(exitCode, c.exitCode) << c.arguments << "\n" << russian;
        }
        const std::string english = salvage(withImage + c.arguments + " --lang en", &exitCode);
        if (c.exitCode >= 0) {
            EXPECT_EQ(exitCode, c.exitCode) << c.arguments << "\n" << english;
        }
        expectEachLanguageItsOwn(russian, english, c.arguments);
    }
    // The language given before the command word reaches probe too.
    const std::string probe = salvage("--lang ru " + withImage + "probe");
    EXPECT_NE(probe.find(ts::utf8(u8"Диски (образы дисков):\n")), std::string::npos) << probe;
}

}  // namespace
}  // namespace quenzar::cli
