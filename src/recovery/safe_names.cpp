#include "recovery/safe_names.h"

#include <array>
#include <cstring>

#include "platform/code_page_1251.h"

namespace quenzar::recovery {

namespace {

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool unsafeCharacter(char16_t c) {
    return c < 0x20 || c == 0x7F || (c < 0x80 && std::strchr("/\\:*?\"<>|", static_cast<char>(c)) != nullptr);
}

unsigned char upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0) return static_cast<unsigned char>(c - 0x20);
    if (c == 0xB8) return 0xA8;  // ё
    return c;
}

// Upper case of the letters whose names the restore meets most: Latin (with Latin-1 and
// Latin Extended-A), Greek and Cyrillic. Other characters compare as they are.
char16_t upper(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs of capital and small letter; from U+0139 to U+0148 and U+0179 to U+017E the
        // capital comes odd.
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c == 0x131 ? u'I' : c;
        const bool small = oddCapitals ? (c % 2 == 0) : (c % 2 == 1);
        return small ? static_cast<char16_t>(c - 1) : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? char16_t{0x3A3} : static_cast<char16_t>(c - 0x20);  // ς is σ
    if (c >= 0x3AC && c <= 0x3AF) {
        constexpr char16_t kTonos[] = {0x386, 0x388, 0x389, 0x38A};
        return kTonos[c - 0x3AC];
    }
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD) return 0x38E;
    if (c == 0x3CE) return 0x38F;
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    return c;
}

// CON, CON.TXT, com1.log ...: Windows opens the device instead of a file of that name.
bool reservedDeviceName(std::u16string_view name) {
    const std::u16string stem = foldedName(name.substr(0, name.find(u'.')));
    constexpr std::array<std::u16string_view, 4> kPlain{u"CON", u"PRN", u"AUX", u"NUL"};
    for (const std::u16string_view device : kPlain) {
        if (stem == device) return true;
    }
    return stem.size() == 4 && (stem.compare(0, 3, u"COM") == 0 || stem.compare(0, 3, u"LPT") == 0) &&
           stem[3] >= u'1' && stem[3] <= u'9';
}

std::size_t utf8Bytes(char16_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : isSurrogate(c) ? 2 : 3; }

bool fits(std::u16string_view text, NameLimit limit) {
    if (text.size() > limit.maxUtf16Units) return false;
    std::size_t bytes = 0;
    for (const char16_t c : text) bytes += utf8Bytes(c);
    return bytes <= limit.maxUtf8Bytes;
}

// Where the extension of a name begins: its last ".", unless the name begins there (".profile")
// or what follows is too long to be an extension; the name's end when it has none.
std::size_t extensionStart(std::u16string_view name) {
    const std::size_t dot = name.rfind(u'.');
    return dot == name.npos || dot == 0 || name.size() - dot > 16 ? name.size() : dot;
}

// A unit boundary at or before `at` that does not split a surrogate pair.
std::size_t wholeBefore(std::u16string_view text, std::size_t at) {
    return at > 0 && at < text.size() && isLowSurrogate(text[at]) && isHighSurrogate(text[at - 1]) ? at - 1 : at;
}

// stem + suffix + extension, the stem cut in its middle (its beginning and its end kept, the
// cut marked) until the whole fits the limit.
std::u16string fitted(std::u16string_view stem, std::u16string_view suffix, std::u16string_view extension,
                      NameLimit limit) {
    std::u16string whole = std::u16string(stem) + std::u16string(suffix) + std::u16string(extension);
    if (fits(whole, limit)) return whole;
    for (std::size_t kept = stem.size(); kept-- > 0;) {
        // The end tells names of one beginning apart: it keeps the larger half.
        const std::size_t head = wholeBefore(stem, kept / 3);
        std::size_t tailStart = stem.size() - (kept - kept / 3);
        if (tailStart > 0 && tailStart < stem.size() && isLowSurrogate(stem[tailStart]) &&
            isHighSurrogate(stem[tailStart - 1])) {
            ++tailStart;
        }
        std::u16string candidate(stem.substr(0, head));
        candidate += kCutMark;
        candidate += stem.substr(tailStart);
        candidate += suffix;
        candidate += extension;
        if (fits(candidate, limit)) return candidate;
    }
    // Not even the extension fits with the mark: the name's beginning alone.
    std::u16string shortened;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const std::size_t step = isHighSurrogate(whole[i]) && i + 1 < whole.size() ? 2 : 1;
        if (!fits(shortened + std::u16string(whole.substr(i, step)), limit)) break;
        shortened += whole.substr(i, step);
        i += step - 1;
    }
    return shortened;
}

std::u16string numberedFitting(std::u16string_view name, unsigned number, NameLimit limit) {
    const std::size_t split = extensionStart(name);
    std::u16string suffix = u" (";
    for (const char digit : std::to_string(number)) suffix += static_cast<char16_t>(digit);
    suffix += u')';
    return fitted(name.substr(0, split), suffix, name.substr(split), limit);
}

template <typename String>
String numbered(std::basic_string_view<typename String::value_type> name, unsigned number) {
    using Char = typename String::value_type;
    const std::size_t dot = name.rfind(Char('.'));
    const std::size_t split = dot == name.npos || dot == 0 ? name.size() : dot;
    String result(name.substr(0, split));
    result += Char(' ');
    result += Char('(');
    for (const char digit : std::to_string(number)) result += Char(digit);
    result += Char(')');
    result += name.substr(split);
    return result;
}

}  // namespace

std::string foldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(upper(static_cast<unsigned char>(c)));
    return folded;
}

std::u16string foldedName(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded) c = upper(c);
    return folded;
}

std::u16string safeName(std::u16string_view name, NameLimit limit) {
    std::u16string safe;
    safe.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (isHighSurrogate(c) && i + 1 < name.size() && isLowSurrogate(name[i + 1])) {
            safe += c;
            safe += name[++i];
        } else {
            safe += unsafeCharacter(c) || isSurrogate(c) ? u'_' : c;
        }
    }

    if (!fits(safe, limit)) {
        const std::size_t split = extensionStart(safe);
        safe = fitted(std::u16string_view(safe).substr(0, split), u"", std::u16string_view(safe).substr(split), limit);
    }
    // Trailing dots and blanks: ".", "..", "a." and "a " would all name something else on Windows.
    for (std::size_t i = safe.size(); i-- > 0 && (safe[i] == u'.' || safe[i] == u' ');) safe[i] = u'_';
    if (safe.empty() || reservedDeviceName(safe)) return u"_" + safe;
    return safe;
}

std::string safeComponent(std::string_view name) {
    return platform::utf16ToCp1251(safeName(platform::cp1251ToUtf16(name)));
}

std::u16string numberedName(std::u16string_view name, unsigned number, NameLimit limit) {
    return numberedFitting(name, number, limit);
}

std::string numberedName(std::string_view name, unsigned number) { return numbered<std::string>(name, number); }

}  // namespace quenzar::recovery
