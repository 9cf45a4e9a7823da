#include "recovery/restore_choice.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/code_page_1251.h"
#include "recovery/file_listing.h"

#include "recovery/safe_names.h"

namespace quenzar::recovery {

bool matchesPattern(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::unordered_map<std::uint64_t, std::string> folderPaths(const DirectoryTree& tree) {
    std::unordered_map<std::uint32_t, std::string> byIndex;
    std::unordered_map<std::uint64_t, std::string> byKey;
    // Folders are placed from the far end of each chain down, so a parent comes before its children.
    for (const PlacedFolder& placed : tree.folders) {
        const FileTableEntry& folder = tree.table[placed.tableIndex];
        const std::string name(tree.table.name(folder));
        std::string path;
        if (placed.parentIndex != PlacedFolder::kTopLevel) {
            const std::string& parent = byIndex[placed.parentIndex];
            path = parent.empty() ? name : parent + "/" + name;
        } else if (name != ".") {
            path = name;
        }
        path = foldedName(path);
        byIndex[placed.tableIndex] = path;
        if (!placed.breaksChain) byKey.emplace(folderKey(folder.generation, folder.ownId), path);
    }
    return byKey;
}

namespace {

// A path as the user gives it, "/" between names, without leading and trailing separators.
std::string normalisedPath(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

std::u16string foldedRealPath(const std::string& utf8) {
    const std::u8string text(utf8.begin(), utf8.end());
    return foldedName(std::filesystem::path(text).u16string());
}

// Whether `path` is `wanted` or lies below the folder `wanted` ("" is the whole volume).
template <typename String>
bool pathMatches(const String& path, const String& wanted, bool folder) {
    if (!folder) return path == wanted;
    if (wanted.empty()) return true;
    return path.size() > wanted.size() && path.compare(0, wanted.size(), wanted) == 0 && path[wanted.size()] == '/';
}

}  // namespace

bool RestoreChoice::needsDetails() const {
    return !paths.empty() || !folders.empty() || modifiedAfter || modifiedBefore ||
           std::any_of(records.begin(), records.end(), [](const RecordChoice& r) { return r.sequence.has_value(); });
}

std::vector<ChoiceDetails> choiceDetails(const RestoreSource& source, const FileTable& table) {
    std::vector<ChoiceDetails> details(table.size());
    const bool opened = listFiles(source, table, [&](const ListedFile& file) {
        ChoiceDetails& entry = details[static_cast<std::size_t>(file.entry - table.data())];
        entry.read = file.recordRead;
        entry.foldedPath = foldedRealPath(file.path);
        entry.sequence = file.sequence;
        entry.modified = file.modified;
        entry.size = file.size;
    });
    if (!opened) details.clear();
    return details;
}

std::size_t markChosen(DirectoryTree& tree, const RestoreChoice& choice, const std::vector<ChoiceDetails>* details) {
    const auto paths = folderPaths(tree);
    std::vector<std::string> tablePaths, tableFolders;
    std::vector<std::u16string> realPaths, realFolders;
    for (const std::string& path : choice.paths) {
        tablePaths.push_back(foldedName(platform::utf8ToCp1251(normalisedPath(path))));
        realPaths.push_back(foldedRealPath(normalisedPath(path)));
    }
    for (const std::string& folder : choice.folders) {
        tableFolders.push_back(foldedName(platform::utf8ToCp1251(normalisedPath(folder))));
        realFolders.push_back(foldedRealPath(normalisedPath(folder)));
    }
    if (details != nullptr && details->size() != tree.table.size()) details = nullptr;
    std::size_t marked = 0;
    for (std::size_t index = 0; index < tree.table.size(); ++index) {
        FileTableEntry& entry = tree.table[index];
        // Only the files the tree shows in its folders: a file whose folder the tree left out
        // (its only file was one the tree does not place, such as tracking.log) would otherwise be
        // restored under a lost folder made up for a folder that is alive. Empty files count: a
        // full restore creates them.
        const auto folder = paths.find(folderKey(entry.generation, entry.parentId));
        if (entry.isFolder() || folder == paths.end() || isFileSystemFile(entry)) continue;
        const ChoiceDetails* known = details != nullptr && (*details)[index].read ? &(*details)[index] : nullptr;
        const std::string name = foldedName(tree.table.name(entry));
        bool chosen = choice.all || (choice.deleted && entry.isDeleted());
        for (const std::string& pattern : choice.patterns) chosen = chosen || matchesPattern(name, pattern);
        for (const RecordChoice& record : choice.records) {
            chosen = chosen || (record.number == entry.ownId &&
                                (!record.sequence || (known != nullptr && known->sequence == *record.sequence)));
        }
        if (!chosen && known != nullptr) {
            for (const std::u16string& wanted : realPaths) chosen = chosen || pathMatches(known->foldedPath, wanted, false);
            for (const std::u16string& wanted : realFolders) chosen = chosen || pathMatches(known->foldedPath, wanted, true);
        } else if (!chosen && details == nullptr) {
            const std::string path = folder->second.empty() ? name : folder->second + "/" + name;
            for (const std::string& wanted : tablePaths) chosen = chosen || pathMatches(path, wanted, false);
            for (const std::string& wanted : tableFolders) chosen = chosen || pathMatches(path, wanted, true);
        }
        // The limits narrow what the selectors chose.
        const std::uint64_t size = known != nullptr ? known->size : entry.size();
        if (choice.minSize && size < *choice.minSize) chosen = false;
        if (choice.maxSize && size > *choice.maxSize) chosen = false;
        if (choice.modifiedAfter || choice.modifiedBefore) {
            if (known == nullptr || (choice.modifiedAfter && known->modified < *choice.modifiedAfter) ||
                (choice.modifiedBefore && known->modified >= *choice.modifiedBefore)) {
                chosen = false;
            }
        }
        if (chosen) {
            entry.mark = kMarked;
            ++marked;
        }
    }
    return marked;
}

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::optional<unsigned> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<std::uint64_t> parseIsoTime(std::string_view text) {
    if (text.size() != 10 && text.size() != 19) return std::nullopt;
    const auto year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
    if (*year < 1601 || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
    constexpr unsigned kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    if (*day > kMonthDays[*month - 1] || (*month == 2 && *day == 29 && !leap)) return std::nullopt;
    unsigned hour = 0, minute = 0, second = 0;
    if (text.size() == 19) {
        const auto h = digitsAt(text, 11, 2), m = digitsAt(text, 14, 2), s = digitsAt(text, 17, 2);
        if (text[10] != 'T' || text[13] != ':' || text[16] != ':' || !h || !m || !s || *h > 23 || *m > 59 || *s > 59) {
            return std::nullopt;
        }
        hour = *h, minute = *m, second = *s;
    }
    // FILETIME counts 100-nanosecond steps from 1601-01-01, 134,774 days before 1970.
    const std::int64_t seconds = (daysFromCivil(*year, *month, *day) + 134774) * 86400 + hour * 3600 + minute * 60 + second;
    return static_cast<std::uint64_t>(seconds) * 10000000u;
}

std::optional<std::uint64_t> parseByteCount(std::string_view text) {
    std::uint64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
            case 'K': case 'k': unit = 1ull << 10; break;
            case 'M': case 'm': unit = 1ull << 20; break;
            case 'G': case 'g': unit = 1ull << 30; break;
            default: break;
        }
        if (unit != 1) text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (~std::uint64_t{0} - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (value > ~std::uint64_t{0} / unit) return std::nullopt;
    return value * unit;
}

std::optional<RecordChoice> parseRecordChoice(std::string_view text) {
    const std::size_t dash = text.find('-');
    const auto number = parseByteCount(text.substr(0, dash));
    const std::string_view numberText = text.substr(0, dash);
    if (!number || *number > 0xFFFFFFFFu || numberText.empty() || numberText.back() < '0' || numberText.back() > '9') {
        return std::nullopt;
    }
    RecordChoice choice{static_cast<std::uint32_t>(*number), std::nullopt};
    if (dash != std::string_view::npos) {
        const std::string_view sequenceText = text.substr(dash + 1);
        const auto sequence = parseByteCount(sequenceText);
        if (!sequence || *sequence > 0xFFFF || sequenceText.back() < '0' || sequenceText.back() > '9') return std::nullopt;
        choice.sequence = static_cast<std::uint16_t>(*sequence);
    }
    return choice;
}

}  // namespace quenzar::recovery
