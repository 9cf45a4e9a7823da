#include "records_volume/root_index.h"

#include <algorithm>
#include <stdexcept>

#include "records_volume/fields.h"
#include "records_volume/update_sequence.h"

namespace quenzar::recordsvolume {

namespace {

constexpr std::uint16_t kPointsDown = 0x01;
constexpr std::uint16_t kEndEntry = 0x02;
constexpr std::size_t kNodeHeader = 0x18;  // where an INDX block's node header lies
constexpr std::size_t kArrayOffset = 0x28;

std::size_t entryBytes(const IndexEntry& entry, bool pointsDown) {
    return ((0x10 + entry.key.size() + 7) & ~std::size_t{7}) + (pointsDown ? 8 : 0);
}

void appendEntry(std::vector<std::uint8_t>& node, const IndexEntry* entry, std::optional<std::uint64_t> down) {
    const IndexEntry end;
    const IndexEntry& e = entry ? *entry : end;
    const std::size_t at = node.size();
    const std::size_t length = entryBytes(e, down.has_value());
    node.resize(at + length, 0);
    putLe64(&node[at], e.reference);
    putLe16(&node[at + 0x08], static_cast<std::uint16_t>(length));
    putLe16(&node[at + 0x0A], static_cast<std::uint16_t>(e.key.size()));
    putLe16(&node[at + 0x0C], static_cast<std::uint16_t>((down ? kPointsDown : 0) | (entry ? 0 : kEndEntry)));
    std::copy(e.key.begin(), e.key.end(), node.begin() + static_cast<std::ptrdiff_t>(at + 0x10));
    if (down) putLe64(&node[at + length - 8], *down);
}

// An entry of one level of the tree and the block below it holding the names before it.
struct LevelEntry {
    const IndexEntry* entry;
    std::optional<std::uint64_t> down;
};

class TreeBuilder {
public:
    explicit TreeBuilder(std::size_t blockBytes)
        : blockBytes_(blockBytes), entriesAt_((kArrayOffset + 2 * (blockBytes / 512 + 1) + 7) & ~std::size_t{7}) {}

    // Packs one level into blocks; returns the next level up, and in `last` the block that holds
    // the names after every entry of the next level.
    std::vector<LevelEntry> packLevel(const std::vector<LevelEntry>& level, std::optional<std::uint64_t>& last) {
        std::vector<LevelEntry> up;
        std::vector<std::uint8_t> node;
        const bool pointsDown = last.has_value();
        const std::size_t endBytes = pointsDown ? 24 : 16;
        for (const LevelEntry& item : level) {
            if (entriesAt_ + node.size() + entryBytes(*item.entry, pointsDown) + endBytes > blockBytes_) {
                if (node.empty()) throw std::runtime_error("an index entry longer than an index block");
                up.push_back({item.entry, closeBlock(node, item.down, pointsDown)});
                node.clear();
                continue;
            }
            appendEntry(node, item.entry, item.down);
        }
        last = closeBlock(node, last, pointsDown);
        return up;
    }

    IndexTree tree;

private:
    // Ends the node with its end entry, writes it as the next block and returns that block's VCN.
    std::uint64_t closeBlock(std::vector<std::uint8_t>& node, std::optional<std::uint64_t> endDown, bool pointsDown) {
        appendEntry(node, nullptr, endDown);
        const std::uint64_t vcn = tree.blocks.size();
        std::vector<std::uint8_t> block(blockBytes_, 0);
        std::copy(node.begin(), node.end(), block.begin() + static_cast<std::ptrdiff_t>(entriesAt_));
        std::copy_n("INDX", 4, block.begin());
        putLe16(&block[0x04], kArrayOffset);
        putLe16(&block[0x06], static_cast<std::uint16_t>(blockBytes_ / 512 + 1));
        putLe64(&block[0x10], vcn);
        putLe32(&block[kNodeHeader + 0x00], static_cast<std::uint32_t>(entriesAt_ - kNodeHeader));
        putLe32(&block[kNodeHeader + 0x04], static_cast<std::uint32_t>(entriesAt_ - kNodeHeader + node.size()));
        putLe32(&block[kNodeHeader + 0x08], static_cast<std::uint32_t>(blockBytes_ - kNodeHeader));
        block[kNodeHeader + 0x0C] = pointsDown ? 1 : 0;
        putLe16(&block[kArrayOffset], 1);  // the update sequence number
        protect(block);
        tree.blocks.push_back(std::move(block));
        return vcn;
    }

    std::size_t blockBytes_;
    std::size_t entriesAt_;
};

std::uint16_t upper(std::uint16_t unit) { return unit >= 'a' && unit <= 'z' ? static_cast<std::uint16_t>(unit - 32) : unit; }

}  // namespace

std::vector<IndexEntry> leafEntries(std::span<const std::uint8_t> bytes, std::size_t header) {
    if (header + 0x10 > bytes.size()) throw std::runtime_error("an index node header does not fit");
    if (bytes[header + 0x0C] & 1) throw std::runtime_error("the root folder's index is deeper than mkntfs leaves it");
    std::vector<IndexEntry> entries;
    const std::size_t end = header + le32(&bytes[header + 0x04]);
    for (std::size_t at = header + le32(&bytes[header]); at + 0x10 <= std::min(end, bytes.size());) {
        const std::size_t length = le16(&bytes[at + 0x08]);
        const std::size_t keyLength = le16(&bytes[at + 0x0A]);
        const std::uint16_t flags = le16(&bytes[at + 0x0C]);
        if (flags & kEndEntry) return entries;
        if (length < 0x10 + keyLength || at + length > end || (flags & kPointsDown)) {
            throw std::runtime_error("an index entry of the root folder does not decode");
        }
        const auto key = bytes.begin() + static_cast<std::ptrdiff_t>(at + 0x10);
        entries.push_back({le64(&bytes[at]), {key, key + static_cast<std::ptrdiff_t>(keyLength)}});
        at += length;
    }
    throw std::runtime_error("an index node of the root folder has no end entry");
}

void sortByName(std::vector<IndexEntry>& entries) {
    const auto name = [](const IndexEntry& entry, std::size_t i) { return upper(le16(&entry.key[0x42 + 2 * i])); };
    std::stable_sort(entries.begin(), entries.end(), [&](const IndexEntry& a, const IndexEntry& b) {
        const std::size_t aLength = a.key[0x40];
        const std::size_t bLength = b.key[0x40];
        for (std::size_t i = 0; i < std::min(aLength, bLength); ++i) {
            if (name(a, i) != name(b, i)) return name(a, i) < name(b, i);
        }
        return aLength < bLength;
    });
}

IndexTree buildIndexTree(const std::vector<IndexEntry>& entries, std::size_t blockBytes) {
    TreeBuilder builder(blockBytes);
    std::vector<LevelEntry> level;
    for (const IndexEntry& entry : entries) level.push_back({&entry, std::nullopt});
    std::optional<std::uint64_t> last;
    do {
        level = builder.packLevel(level, last);
    } while (!level.empty());
    builder.tree.topVcn = *last;
    return std::move(builder.tree);
}

std::vector<std::uint8_t> indexRootPointingTo(std::span<const std::uint8_t> rootHeader, std::uint64_t topVcn) {
    std::vector<std::uint8_t> value(0x20, 0);
    std::copy_n(rootHeader.begin(), 0x10, value.begin());
    appendEntry(value, nullptr, topVcn);
    putLe32(&value[0x10], 0x10);
    putLe32(&value[0x14], static_cast<std::uint32_t>(value.size() - 0x10));
    putLe32(&value[0x18], static_cast<std::uint32_t>(value.size() - 0x10));
    value[0x1C] = 1;  // large index: the node points down to blocks
    return value;
}

}  // namespace quenzar::recordsvolume
