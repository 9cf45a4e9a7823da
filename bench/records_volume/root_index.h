// A folder's name index ($I30) written whole as a B-tree of INDX blocks, for the root folder to
// list the new folders along with the volume's own files. The tree is built bottom up from the
// entries in collation order: a block takes entries while they fit, the entry that no longer fits
// goes one level up and points down to the block; the top block hangs under the end entry of the
// $INDEX_ROOT.
//
// INDX block: 00h "INDX", 04h array offset 28h, 06h words, 10h the block's VCN, 18h node header.
// Node header: 00h first entry, 04h end of entries, 08h bytes allocated (offsets from the header),
//   0Ch flags (1: the entries point down to blocks).
// Entry: 00h file reference, 08h length, 0Ah key length, 0Ch flags (1: points down, 2: the node's
//   end entry, no key), 10h the key ($FILE_NAME value); a block's VCN in its last 8 bytes when it
//   points down.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quenzar::recordsvolume {

struct IndexEntry {
    std::uint64_t reference = 0;
    std::vector<std::uint8_t> key;
};

// The entries of a leaf node: the node header at `header` within `bytes`. Throws on a node that
// points down or whose entries do not fit it.
std::vector<IndexEntry> leafEntries(std::span<const std::uint8_t> bytes, std::size_t header);

// Sorts entries as NTFS collates file names (code units compared upper-cased; the names here are
// ASCII, so the volume's case table gives nothing more).
void sortByName(std::vector<IndexEntry>& entries);

struct IndexTree {
    std::vector<std::vector<std::uint8_t>> blocks;  // by VCN (one cluster each), update sequence applied
    std::uint64_t topVcn = 0;
};

// The blocks for entries already in collation order; `blockBytes` one cluster.
IndexTree buildIndexTree(const std::vector<IndexEntry>& entries, std::size_t blockBytes);

// An $INDEX_ROOT value: `rootHeader` (the 16 bytes before the node header) and a node holding only
// the end entry, pointing down to the top block.
std::vector<std::uint8_t> indexRootPointingTo(std::span<const std::uint8_t> rootHeader, std::uint64_t topVcn);

}  // namespace quenzar::recordsvolume
