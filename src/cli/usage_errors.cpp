#include "cli/usage_errors.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/command_texts.h"
#include "cli/shared_options.h"
#include "cli/terminal.h"

namespace quenzar::cli {
namespace {

using text::TextPair;

constexpr TextPair kUnknownOption{"неизвестный параметр %s", "unknown option %s"};
constexpr TextPair kDidYouMean{"; может быть, %s?", "; did you mean %s?"};
constexpr TextPair kMissingValue{"после %s не указано значение", "%s needs a value"};
constexpr TextPair kBadValue{"%s: недопустимое значение \"%s\"", "%s: \"%s\" is not a valid value"};
constexpr TextPair kMissingArgument{"не указан %s", "missing %s"};
constexpr TextPair kExtraArgument{"лишний аргумент \"%s\"", "unexpected argument \"%s\""};
constexpr TextPair kClash{"%s и %s вместе не задаются", "%s and %s cannot be given together"};
constexpr TextPair kSeeHelp{"Справка: %s --help\n", "See %s --help\n"};

// One format argument filled in, the result for the terminal.
std::string formatted(text::Language language, const TextPair& format, const std::string& value) {
    const std::string pattern = textIn(language, format);
    std::vector<char> out(pattern.size() + value.size() + 1);
    std::snprintf(out.data(), out.size(), pattern.c_str(), value.c_str());
    return out.data();
}

// The edit distance of two words, a swap of two neighbours counting as one edit: "--delted" is
// one from "--deleted", "--dleeted" one too.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

text::Language languageOfArguments(const Arguments& args) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--lang") {
            if (const std::optional<text::Language> language = parseLanguage(args[i + 1])) return *language;
        }
    }
    return languageOfEnvironment();
}

std::string_view nearestOption(std::string_view given, std::initializer_list<std::string_view> known) {
    // Only mistypes: at most a third of the word's letters (and never more than three) edited;
    // a long option given with one dash ("-deleted") is near too.
    const std::size_t allowed = std::min<std::size_t>(3, std::max<std::size_t>(1, given.size() / 3));
    std::string_view best;
    std::size_t bestDistance = allowed + 1;
    for (std::string_view option : known) {
        const std::size_t distance = editDistance(given, option);
        if (distance < bestDistance) {
            best = option;
            bestDistance = distance;
        }
    }
    return best;
}

std::string unknownOptionProblem(std::string_view given, std::initializer_list<std::string_view> known,
                                 text::Language language) {
    std::string problem = formatted(language, kUnknownOption, terminalSafe(given));
    if (const std::string_view near = nearestOption(given, known); !near.empty()) {
        problem += formatted(language, kDidYouMean, std::string(near));
    }
    return problem;
}

std::string missingValueProblem(std::string_view option, text::Language language) {
    return formatted(language, kMissingValue, terminalSafe(option));
}

std::string badValueProblem(std::string_view option, std::string_view value, text::Language language) {
    const std::string pattern = textIn(language, kBadValue);
    const std::string optionText = terminalSafe(option), valueText = terminalSafe(value);
    std::vector<char> out(pattern.size() + optionText.size() + valueText.size() + 1);
    std::snprintf(out.data(), out.size(), pattern.c_str(), optionText.c_str(), valueText.c_str());
    return out.data();
}

std::string missingArgumentProblem(std::string_view what, text::Language language) {
    return formatted(language, kMissingArgument, std::string(what));
}

std::string extraArgumentProblem(std::string_view given, text::Language language) {
    return formatted(language, kExtraArgument, terminalSafe(given));
}

std::string clashProblem(std::string_view first, std::string_view second, text::Language language) {
    const std::string pattern = textIn(language, kClash);
    std::vector<char> out(pattern.size() + first.size() + second.size() + 1);
    std::snprintf(out.data(), out.size(), pattern.c_str(), std::string(first).c_str(), std::string(second).c_str());
    return out.data();
}

std::string argumentProblem(const Arguments& args, std::size_t i, std::initializer_list<std::string_view> known,
                            text::Language language) {
    const std::string& arg = args[i];
    if (std::find(known.begin(), known.end(), std::string_view(arg)) != known.end()) {
        // A known option the reader did not take: its value is missing, or it came once too often.
        if (i + 1 >= args.size()) return missingValueProblem(arg, language);
        return badValueProblem(arg, args[i + 1], language);
    }
    if (arg.size() > 1 && arg[0] == '-') return unknownOptionProblem(arg, known, language);
    return extraArgumentProblem(arg, language);
}

std::string sharedOptionProblem(const Arguments& args, std::size_t i, text::Language language) {
    const std::string& arg = args[i];
    if (i + 1 >= args.size()) return missingValueProblem(arg, language);
    const bool virtualStart = arg == "--boot" || arg == "--mft" || arg == "--record" || arg == "--record-lba";
    if (virtualStart) {
        // A well-formed LBA refused: another known sector was given before it.
        for (std::size_t j = 0; j < i; ++j) {
            if (args[j] == "--boot" || args[j] == "--mft" || args[j] == "--record" || args[j] == "--record-lba") {
                return clashProblem(args[j], arg, language);
            }
        }
    }
    return badValueProblem(arg, args[i + 1], language);
}

int usageError(std::string_view command, const std::string& problem, text::Language language) {
    const std::string who = command.empty() ? std::string("salvage") : std::string("salvage ").append(command);
    std::fprintf(stderr, "%s: %s\n", who.c_str(), problem.c_str());
    std::fputs(formatted(language, kSeeHelp, who).c_str(), stderr);
    return kExitUsage;
}

}  // namespace quenzar::cli
