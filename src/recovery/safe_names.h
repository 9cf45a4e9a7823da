// Names that come from the disk made fit to be created in the restore's target folder. A name is
// one path component, in UTF-16 as the volume stores it (or in code page 1251 as the table keeps
// it); whatever it holds, the result names exactly one entry directly in the folder it is created
// in, on Linux (as UTF-8) and on Windows (through the wide functions) alike.
#pragma once

#include <string>
#include <string_view>

namespace quenzar::recovery {

// The longest name the target's file system takes: 255 bytes of UTF-8 on Linux, 255 UTF-16 units
// on Windows (NTFS, and the other file systems Windows writes). A name within the limit is kept
// whole; a longer one is cut in its middle, so that its beginning, its extension and the end of
// its stem, which tells names of one beginning apart ("... - Copy (17).txt"), stay.
struct NameLimit {
    std::size_t maxUtf16Units = 0;
    std::size_t maxUtf8Bytes = 0;
};
#ifdef _WIN32
inline constexpr NameLimit kTargetNameLimit{255, static_cast<std::size_t>(-1)};
#else
inline constexpr NameLimit kTargetNameLimit{static_cast<std::size_t>(-1), 255};
#endif
// What stands where a name was cut.
inline constexpr char16_t kCutMark = u'\u2026';  // "…"

// Replaces what could leave the folder or that Windows refuses: "/", "\", ":", control
// characters, the characters * ? " < > |, a surrogate without its partner (no UTF-8 can carry
// it), names of dots only ("." and ".."), trailing dots and blanks (Windows drops them, so two
// names would meet), empty names and the reserved device names (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, with or without an extension).
std::u16string safeName(std::u16string_view name, NameLimit limit = kTargetNameLimit);
// The same for a name of the table, in code page 1251.
std::string safeComponent(std::string_view name);

// The name with " (N)" put before its extension, for a second file of one name in a folder; the
// stem is cut in its middle where the number would make the name too long.
std::u16string numberedName(std::u16string_view name, unsigned number, NameLimit limit = kTargetNameLimit);
std::string numberedName(std::string_view name, unsigned number);

// Upper case, for comparing names as Windows does (without regard to case): of code page 1251
// text, and of UTF-16 names in the Latin, Greek and Cyrillic letters.
std::string foldedName(std::string_view name);
std::u16string foldedName(std::u16string_view name);

}  // namespace quenzar::recovery
