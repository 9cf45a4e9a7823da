// How a command says it was called wrongly: one line naming the problem (the unknown option with
// the nearest known one, the missing value, the missing argument, the clash) and one line pointing
// to the command's help, on standard error; exit code 2.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "text/language.h"

namespace quenzar::cli {

// The language of a command's messages before its arguments are read: that of "--lang ru|en"
// anywhere among them, else the terminal's.
text::Language languageOfArguments(const Arguments& args);

// The known option nearest to a mistyped one ("--delted" -> "--deleted"); empty when none is near
// enough to be meant.
std::string_view nearestOption(std::string_view given, std::initializer_list<std::string_view> known);

// The problems, as the first line names them (without the command's name).
std::string unknownOptionProblem(std::string_view given, std::initializer_list<std::string_view> known,
                                 text::Language language);
std::string missingValueProblem(std::string_view option, text::Language language);
std::string badValueProblem(std::string_view option, std::string_view value, text::Language language);
std::string missingArgumentProblem(std::string_view what, text::Language language);
std::string extraArgumentProblem(std::string_view given, text::Language language);
std::string clashProblem(std::string_view first, std::string_view second, text::Language language);

// What is wrong with an argument a command's reader did not take: a known option without its
// value (or given once too often), an unknown option, or a word too many.
std::string argumentProblem(const Arguments& args, std::size_t i, std::initializer_list<std::string_view> known,
                            text::Language language);

// Why readSharedOption refused args[i]: its value is missing or wrong, or a second of --boot,
// --mft and --record was given.
std::string sharedOptionProblem(const Arguments& args, std::size_t i, text::Language language);

// Prints "salvage COMMAND: PROBLEM" and the line that points to "salvage COMMAND --help" (the
// program's own help when the command is empty) on standard error; returns kExitUsage.
int usageError(std::string_view command, const std::string& problem, text::Language language);

}  // namespace quenzar::cli
