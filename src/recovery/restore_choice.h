// The files a restore is asked for without the tree window: by folder path, by folder, by name
// pattern, every file or every deleted one. The choice becomes the same marks the tree window
// sets, so the restore that follows is the window's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "recovery/directory_tree.h"
#include "recovery/restore.h"

namespace quenzar::recovery {

// A file chosen by its record number, and by the record's sequence number when one is given: a
// record used again for a later file has another sequence number.
struct RecordChoice {
    std::uint32_t number = 0;
    std::optional<std::uint16_t> sequence{};

    friend bool operator==(const RecordChoice&, const RecordChoice&) = default;
};

// The selectors (all, deleted, paths, folders, patterns, records) together choose every file any
// of them chooses; the size and time limits then keep only the chosen files within them.
// Paths and folders are as the user gives them: UTF-8 with the real names, "/" or "\" between
// names, leading and trailing separators ignored, compared without regard to case. Patterns are
// in code page 1251, folded to capitals (foldedName). Times are FILETIME values, UTC.
struct RestoreChoice {
    bool all = false;
    bool deleted = false;
    std::vector<std::string> paths{};
    std::vector<std::string> folders{};
    std::vector<std::string> patterns{};
    std::vector<RecordChoice> records{};
    std::optional<std::uint64_t> minSize{};
    std::optional<std::uint64_t> maxSize{};
    std::optional<std::uint64_t> modifiedAfter{};   // modified at or after
    std::optional<std::uint64_t> modifiedBefore{};  // modified before
    bool empty() const {
        return !all && !deleted && paths.empty() && folders.empty() && patterns.empty() && records.empty();
    }
    // Whether the choice needs what only the FILE records tell (real names, sequence numbers,
    // times to the second): see choiceDetails.
    bool needsDetails() const;
};

// What the FILE record of a table entry tells the choice, read again from the disk.
struct ChoiceDetails {
    bool read = false;           // false: only the table's facts are known
    std::u16string foldedPath;   // real names below the root, "/" between them, folded (foldedName)
    std::uint16_t sequence = 0;
    std::uint64_t modified = 0;  // FILETIME of $STANDARD_INFORMATION
    std::uint64_t size = 0;
};

// Whether a code page 1251 name matches a pattern of "*" (any run of characters) and "?" (any
// one character), both already folded to capitals.
bool matchesPattern(std::string_view name, std::string_view pattern);

// The folder path of every placed folder as the tree shows it below its generation's item,
// without the root folder: "" for the root, "DOCUMENTS/REPORTS" ..., in capitals; by folderKey.
std::unordered_map<std::uint64_t, std::string> folderPaths(const DirectoryTree& tree);

// The details of every entry of the table, by its index, read from the source; empty when the
// disk could not be opened.
std::vector<ChoiceDetails> choiceDetails(const RestoreSource& source, const FileTable& table);

// Marks the chosen files of the tree's table; returns how many. Only files in the tree's placed
// folders (lost ones included) are chosen, never folders nor the file system's own files. With
// details (by table index) paths are compared in real names, and sequence numbers and times
// are known; without them paths compare in the table's code page 1251 names and a choice that
// needs a record's facts chooses nothing.
std::size_t markChosen(DirectoryTree& tree, const RestoreChoice& choice,
                       const std::vector<ChoiceDetails>* details = nullptr);

// "2024-03-01" (midnight) or "2024-03-01T12:00:00", UTC, as a FILETIME; nothing for anything else.
std::optional<std::uint64_t> parseIsoTime(std::string_view text);

// A byte count: digits with an optional K, M or G (binary: 1024, 1024², 1024³); nothing for
// anything else or a count over 64 bits.
std::optional<std::uint64_t> parseByteCount(std::string_view text);

// "N" or "N-SEQ": a record number of up to 32 bits and a sequence number of up to 16.
std::optional<RecordChoice> parseRecordChoice(std::string_view text);

}  // namespace quenzar::recovery
