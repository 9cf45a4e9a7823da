#include "records_volume/cluster_bitmap.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quenzar::recordsvolume {

ClusterBitmap::ClusterBitmap(std::vector<std::uint8_t> bits, std::uint64_t clusters)
    : bits_(std::move(bits)), clusters_(clusters) {
    if (bits_.size() * 8 < clusters_) throw std::runtime_error("$Bitmap is shorter than the volume");
}

Run ClusterBitmap::freeStretch(std::uint64_t from, std::uint64_t end) const {
    std::uint64_t first = from;
    while (first < end && used(first)) first = (first % 8 == 0 && bits_[first / 8] == 0xFF) ? first + 8 : first + 1;
    std::uint64_t last = first;
    while (last < end && !used(last)) last = (last % 8 == 0 && bits_[last / 8] == 0 && last + 8 <= end) ? last + 8 : last + 1;
    return {first, last - first};
}

void ClusterBitmap::mark(const Run& run) {
    for (std::uint64_t c = run.firstCluster; c < run.firstCluster + run.clusters; ++c) {
        bits_[c / 8] = static_cast<std::uint8_t>(bits_[c / 8] | 1u << (c % 8));
    }
}

std::vector<Run> ClusterBitmap::allocate(std::uint64_t count, std::uint64_t near, bool split) {
    near = std::min(near, clusters_);
    // The stretches at or after `near`, then those before it.
    const std::pair<std::uint64_t, std::uint64_t> passes[] = {{near, clusters_}, {0, near}};
    std::vector<Run> runs;
    std::uint64_t left = count;
    for (const auto& [from, end] : passes) {
        for (Run stretch = freeStretch(from, end); stretch.clusters != 0 && left != 0;
             stretch = freeStretch(stretch.firstCluster + stretch.clusters, end)) {
            if (!split && stretch.clusters < count) continue;
            const Run run{stretch.firstCluster, std::min(stretch.clusters, left)};
            mark(run);
            runs.push_back(run);
            left -= run.clusters;
        }
    }
    if (left != 0) throw std::runtime_error(split ? "the volume has too few free clusters"
                                                   : "the volume has no free stretch of clusters long enough");
    return runs;
}

}  // namespace quenzar::recordsvolume
