#include "recovery/file_table.h"

#include <algorithm>
#include <cstring>

namespace quenzar::recovery {

FileTableEntry& FileTable::add(const FileTableEntry& entry, std::string_view name) {
    name = name.substr(0, std::min(name.find('\0'), kEntryNameBytes));
    // A name never straddles two blocks: a block that cannot take it whole is left as it is.
    if (nameBlocks_.empty() || nameBlocks_.back().size() + name.size() > kNameBlockBytes) {
        nameBlocks_.emplace_back().reserve(kNameBlockBytes);
    }
    std::vector<char>& block = nameBlocks_.back();
    FileTableEntry& kept = entries_.emplace_back(entry);
    kept.nameAt = static_cast<std::uint32_t>((nameBlocks_.size() - 1) * kNameBlockBytes + block.size());
    kept.nameLength = static_cast<std::uint8_t>(name.size());
    block.insert(block.end(), name.begin(), name.end());
    return kept;
}

std::size_t FileTable::memoryBytes() const {
    std::size_t bytes = entries_.capacity() * sizeof(FileTableEntry);
    for (const std::vector<char>& block : nameBlocks_) bytes += block.capacity();
    return bytes;
}

}  // namespace quenzar::recovery
