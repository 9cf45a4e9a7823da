// The run list of a non-resident attribute: for each run a header byte (low nibble: bytes of the
// cluster count, high nibble: bytes of the signed offset of its first cluster from the previous
// run's), the count, the offset; a header byte 0 closes the list. The streams this program reads
// and grows (the $MFT, its bitmap, $Bitmap, the root folder's index) have no sparse runs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quenzar::recordsvolume {

struct Run {
    std::uint64_t firstCluster = 0;
    std::uint64_t clusters = 0;
};

// The runs of the list at `offset`; throws on a sparse run or a list that runs off the bytes.
std::vector<Run> decodeRuns(std::span<const std::uint8_t> bytes, std::size_t offset);

// The list's bytes, each field as short as a signed number of its value allows (drivers read the
// count signed too), the closing 0 included.
std::vector<std::uint8_t> encodeRuns(std::span<const Run> runs);

// Appends `more`, joining a run to the one before when it starts where that one ends.
void appendRuns(std::vector<Run>& runs, std::span<const Run> more);

std::uint64_t clusterCount(std::span<const Run> runs);

}  // namespace quenzar::recordsvolume
