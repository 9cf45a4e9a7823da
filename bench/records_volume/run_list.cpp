#include "records_volume/run_list.h"

#include <stdexcept>

namespace quenzar::recordsvolume {

namespace {

// The fewest bytes that hold the value as a signed little-endian number.
unsigned signedBytes(std::int64_t value) {
    unsigned bytes = 1;
    while (bytes < 8) {
        const std::int64_t limit = std::int64_t{1} << (8 * bytes - 1);
        if (value >= -limit && value < limit) break;
        ++bytes;
    }
    return bytes;
}

}  // namespace

std::vector<Run> decodeRuns(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::vector<Run> runs;
    std::int64_t cluster = 0;
    while (offset < bytes.size() && bytes[offset] != 0) {
        const unsigned countBytes = bytes[offset] & 0x0Fu;
        const unsigned offsetBytes = bytes[offset] >> 4;
        if (countBytes == 0 || countBytes > 8 || offsetBytes > 8 || offset + 1 + countBytes + offsetBytes > bytes.size()) {
            throw std::runtime_error("a run list does not decode");
        }
        if (offsetBytes == 0) throw std::runtime_error("a run list holds a sparse run");
        ++offset;
        std::uint64_t count = 0;
        for (unsigned i = 0; i < countBytes; ++i) count |= std::uint64_t{bytes[offset++]} << (8 * i);
        std::uint64_t delta = 0;
        for (unsigned i = 0; i < offsetBytes; ++i) delta |= std::uint64_t{bytes[offset++]} << (8 * i);
        if (offsetBytes < 8 && (delta >> (8 * offsetBytes - 1)) != 0) delta |= ~std::uint64_t{0} << (8 * offsetBytes);
        cluster += static_cast<std::int64_t>(delta);
        if (cluster < 0) throw std::runtime_error("a run list points before the volume");
        runs.push_back({static_cast<std::uint64_t>(cluster), count});
    }
    if (offset >= bytes.size()) throw std::runtime_error("a run list is not closed");
    return runs;
}

std::vector<std::uint8_t> encodeRuns(std::span<const Run> runs) {
    std::vector<std::uint8_t> bytes;
    std::int64_t previous = 0;
    for (const Run& run : runs) {
        // Drivers read the count signed too: its top bit stays clear, as the offset's gives its sign.
        const unsigned countBytes = signedBytes(static_cast<std::int64_t>(run.clusters));
        const std::int64_t delta = static_cast<std::int64_t>(run.firstCluster) - previous;
        const unsigned offsetBytes = signedBytes(delta);
        bytes.push_back(static_cast<std::uint8_t>(countBytes | offsetBytes << 4));
        for (unsigned i = 0; i < countBytes; ++i) bytes.push_back(static_cast<std::uint8_t>(run.clusters >> (8 * i)));
        for (unsigned i = 0; i < offsetBytes; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(delta) >> (8 * i)));
        }
        previous = static_cast<std::int64_t>(run.firstCluster);
    }
    bytes.push_back(0);
    return bytes;
}

void appendRuns(std::vector<Run>& runs, std::span<const Run> more) {
    for (const Run& run : more) {
        if (!runs.empty() && runs.back().firstCluster + runs.back().clusters == run.firstCluster) {
            runs.back().clusters += run.clusters;
        } else {
            runs.push_back(run);
        }
    }
}

std::uint64_t clusterCount(std::span<const Run> runs) {
    std::uint64_t count = 0;
    for (const Run& run : runs) count += run.clusters;
    return count;
}

}  // namespace quenzar::recordsvolume
