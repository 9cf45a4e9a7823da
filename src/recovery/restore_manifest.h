// The manifest of a restore: one line per chosen file (and per named stream written as a file)
// with where it was written, where it lay on the volume, its record, its size, the MD5 and
// SHA-256 of the bytes written, and how intact it came out. A CSV file in UTF-8 with a header
// line, quoted as RFC 4180 says, so that a spreadsheet or a script reads it as it is.
#pragma once

#include <string>

#include "recovery/restore.h"
#include "text/language.h"

namespace quenzar::recovery {

// Why a file was not written, in the language given, code page 1251 ("not copied by a test
// restore", ...).
std::string notWrittenText(NotWrittenReason reason, text::Language language);

// How intact a file came out: "whole", "N unreadable sectors zero-filled", "compressed data
// damaged from byte X", "not written"; code page 1251.
std::string intactText(const RestoredFile& file, text::Language language);

// What became of it: "restored", "not written: REASON", "renamed to NAME, original name NAME";
// code page 1251 for the program's words, the names in UTF-8 (the result is for the manifest).
std::string stateText(const RestoredFile& file, text::Language language);

// The manifest's text: the header line, then a line per entry of report.files, CR LF line ends.
std::string manifestText(const RestoreReport& report, text::Language language);

// One field quoted as RFC 4180 says: in double quotes when it holds a comma, a quote, or a line
// break, with each quote doubled.
std::string csvField(const std::string& text);

}  // namespace quenzar::recovery
