// The image file of one NTFS volume that starts at its first byte, as mkntfs formats a file: the
// volume's geometry from its boot sector, and bytes read and written at volume offsets or along
// the runs of a non-resident stream.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "records_volume/run_list.h"

namespace quenzar::recordsvolume {

struct Geometry {
    std::uint32_t clusterBytes = 0;
    std::uint32_t recordBytes = 0;
    std::uint32_t indexBlockBytes = 0;
    std::uint64_t clusters = 0;
    std::uint64_t mftCluster = 0;
    std::uint64_t mirrorCluster = 0;
};

class ImageFile {
public:
    // Opens the image for reading and writing and reads its boot sector; throws when that fails.
    explicit ImageFile(const std::string& path);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    const Geometry& geometry() const { return geometry_; }

    void read(std::uint64_t at, std::span<std::uint8_t> bytes) const;
    void write(std::uint64_t at, std::span<const std::uint8_t> bytes);

    // Bytes of a stream from `offset` on, each piece at the cluster its run gives it.
    void readStream(std::span<const Run> runs, std::uint64_t offset, std::span<std::uint8_t> bytes) const;
    void writeStream(std::span<const Run> runs, std::uint64_t offset, std::span<const std::uint8_t> bytes);

private:
    // Calls `each(volumeByte, bytesBefore, pieceLength)` for the pieces of [offset, offset + length)
    // along the runs, in order.
    template <typename Piece>
    void alongRuns(std::span<const Run> runs, std::uint64_t offset, std::size_t length, Piece each) const;

    int descriptor_ = -1;
    Geometry geometry_;
};

}  // namespace quenzar::recordsvolume
