// The volume's cluster bitmap ($Bitmap, record 6) in memory, a set bit for each cluster in use,
// and the clusters the grown structures take from it.
#pragma once

#include <cstdint>
#include <vector>

#include "records_volume/run_list.h"

namespace quenzar::recordsvolume {

class ClusterBitmap {
public:
    ClusterBitmap(std::vector<std::uint8_t> bits, std::uint64_t clusters);

    // `count` free clusters, marked in use, searched from `near` on and then from the volume's
    // start: with `split` the free stretches in that order, as a driver grows a file in place as
    // far as it can; else the first free stretch long enough, in one run. Throws when there is none.
    std::vector<Run> allocate(std::uint64_t count, std::uint64_t near, bool split);

    const std::vector<std::uint8_t>& bytes() const { return bits_; }

private:
    bool used(std::uint64_t cluster) const { return (bits_[cluster / 8] >> (cluster % 8)) & 1u; }
    // The next free stretch starting at or after `from` and ending before `end`; clusters 0 when none.
    Run freeStretch(std::uint64_t from, std::uint64_t end) const;
    void mark(const Run& run);

    std::vector<std::uint8_t> bits_;
    std::uint64_t clusters_;
};

}  // namespace quenzar::recordsvolume
