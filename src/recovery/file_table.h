// The file table of an analysis in memory: its entries in order and the names they point to.
// Names are kept one after another in blocks that never move, so a growing table copies no name
// and an entry costs its 44 bytes plus the bytes of its own name.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "recovery/file_table_entry.h"

namespace quenzar::recovery {

class FileTable {
public:
    using iterator = std::vector<FileTableEntry>::iterator;
    using const_iterator = std::vector<FileTableEntry>::const_iterator;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    FileTableEntry& operator[](std::size_t index) { return entries_[index]; }
    const FileTableEntry& operator[](std::size_t index) const { return entries_[index]; }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const FileTableEntry& back() const { return entries_.back(); }

    void reserve(std::size_t entryCount) { entries_.reserve(entryCount); }
    std::size_t capacity() const { return entries_.capacity(); }
    FileTableEntry* data() { return entries_.data(); }
    const FileTableEntry* data() const { return entries_.data(); }

    // Appends an entry with its name: up to its first zero byte and at most kEntryNameBytes, as
    // the work file holds names. Returns the entry as kept.
    FileTableEntry& add(const FileTableEntry& entry, std::string_view name);
    // Appends entry `index` of another table with its name.
    FileTableEntry& addFrom(const FileTable& other, std::size_t index) {
        return add(other.entries_[index], other.name(index));
    }

    // The name of an entry of this table (an entry keeps its name wherever it moves within it).
    std::string_view name(const FileTableEntry& entry) const {
        return {nameBlocks_[entry.nameAt / kNameBlockBytes].data() + entry.nameAt % kNameBlockBytes, entry.nameLength};
    }
    std::string_view name(std::size_t index) const { return name(entries_[index]); }

    // The entries themselves, for reordering them or dropping some in place; their names stay.
    std::vector<FileTableEntry>& entries() { return entries_; }
    // Keeps the first `count` entries.
    void truncate(std::size_t count) { entries_.resize(count); }

    // Bytes the table holds: its entries (as far as reserved) and its name blocks.
    std::size_t memoryBytes() const;

private:
    static constexpr std::size_t kNameBlockBytes = 1u << 16;

    std::vector<FileTableEntry> entries_;
    std::vector<std::vector<char>> nameBlocks_;
};

}  // namespace quenzar::recovery
