// File table entries made by hand for the tests of the tree and of marking: a folder or a file
// with its record number, its parent's, its name and generation (and a file's size), and tables
// made of them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "recovery/file_table.h"

namespace quenzar::recovery::testing {

struct NamedEntry {
    FileTableEntry entry;
    std::string name;
};

inline NamedEntry folder(std::uint32_t own, std::uint32_t parent, const char* name, char generation = '1') {
    FileTableEntry entry;
    entry.ownId = own;
    entry.parentId = parent;
    entry.folderFlag = kFolderFlag;
    entry.generation = generation;
    return {entry, name};
}

inline NamedEntry file(std::uint32_t own, std::uint32_t parent, const char* name, std::uint32_t size = 100,
                       char generation = '1') {
    NamedEntry named = folder(own, parent, name, generation);
    named.entry.folderFlag = kFileFlag;
    named.entry.sizeLow = size;
    return named;
}

inline void add(FileTable& table, const NamedEntry& named) { table.add(named.entry, named.name); }

inline FileTable tableOf(std::initializer_list<NamedEntry> entries) {
    FileTable table;
    for (const NamedEntry& named : entries) add(table, named);
    return table;
}

// The name of an entry of a table as a string.
inline std::string nameOf(const FileTable& table, const FileTableEntry& entry) { return std::string(table.name(entry)); }

}  // namespace quenzar::recovery::testing
