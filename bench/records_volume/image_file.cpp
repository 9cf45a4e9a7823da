#include "records_volume/image_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "records_volume/fields.h"

namespace quenzar::recordsvolume {

namespace {

// A size the boot sector gives in clusters, or, when negative, as a power of two in bytes.
std::uint32_t clustersOrPower(std::uint8_t field, std::uint32_t clusterBytes) {
    const auto value = static_cast<std::int8_t>(field);
    return value < 0 ? std::uint32_t{1} << -value : static_cast<std::uint32_t>(value) * clusterBytes;
}

}  // namespace

ImageFile::ImageFile(const std::string& path) : descriptor_(::open(path.c_str(), O_RDWR)) {
    if (descriptor_ < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
    std::uint8_t boot[512];
    read(0, boot);
    if (std::memcmp(boot + 3, "NTFS    ", 8) != 0) throw std::runtime_error(path + ": no NTFS boot sector");
    const std::uint32_t sectorBytes = le16(boot + 0x0B);
    const std::uint32_t sectorsPerCluster = boot[0x0D];
    geometry_.clusterBytes = sectorBytes * sectorsPerCluster;
    if (geometry_.clusterBytes == 0) throw std::runtime_error(path + ": the boot sector gives no cluster size");
    geometry_.clusters = le64(boot + 0x28) / sectorsPerCluster;
    geometry_.mftCluster = le64(boot + 0x30);
    geometry_.mirrorCluster = le64(boot + 0x38);
    geometry_.recordBytes = clustersOrPower(boot[0x40], geometry_.clusterBytes);
    geometry_.indexBlockBytes = clustersOrPower(boot[0x44], geometry_.clusterBytes);
}

ImageFile::~ImageFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void ImageFile::read(std::uint64_t at, std::span<std::uint8_t> bytes) const {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t got = ::pread(descriptor_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (got <= 0) throw std::runtime_error(std::string("reading the image: ").append(got == 0 ? "past its end" : std::strerror(errno)));
        done += static_cast<std::size_t>(got);
    }
}

void ImageFile::write(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (put < 0) throw std::runtime_error(std::string("writing the image: ").append(std::strerror(errno)));
        done += static_cast<std::size_t>(put);
    }
}

template <typename Piece>
void ImageFile::alongRuns(std::span<const Run> runs, std::uint64_t offset, std::size_t length, Piece each) const {
    const std::uint64_t clusterBytes = geometry_.clusterBytes;
    std::uint64_t runStart = 0;  // the stream offset of the run's first byte
    std::size_t done = 0;
    for (const Run& run : runs) {
        const std::uint64_t runEnd = runStart + run.clusters * clusterBytes;
        while (done < length && offset + done >= runStart && offset + done < runEnd) {
            const std::uint64_t inRun = offset + done - runStart;
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(runEnd - runStart - inRun, length - done));
            each(run.firstCluster * clusterBytes + inRun, done, piece);
            done += piece;
        }
        runStart = runEnd;
    }
    if (done < length) throw std::runtime_error("a stream is read or written past its clusters");
}

void ImageFile::readStream(std::span<const Run> runs, std::uint64_t offset, std::span<std::uint8_t> bytes) const {
    alongRuns(runs, offset, bytes.size(), [&](std::uint64_t at, std::size_t from, std::size_t length) {
        read(at, bytes.subspan(from, length));
    });
}

void ImageFile::writeStream(std::span<const Run> runs, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    alongRuns(runs, offset, bytes.size(), [&](std::uint64_t at, std::size_t from, std::size_t length) {
        write(at, bytes.subspan(from, length));
    });
}

}  // namespace quenzar::recordsvolume
