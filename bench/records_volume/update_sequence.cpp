#include "records_volume/update_sequence.h"

#include <cstring>

#include "records_volume/fields.h"

namespace quenzar::recordsvolume {

namespace {

constexpr std::size_t kStride = 512;

// The array's offset when it fits the bytes and has one word per stride, else 0.
std::size_t arrayOffset(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8 || bytes.size() % kStride != 0) return 0;
    const std::size_t offset = le16(&bytes[4]);
    const std::size_t words = le16(&bytes[6]);
    if (words != bytes.size() / kStride + 1 || offset < 8 || offset + 2 * words > kStride) return 0;
    return offset;
}

}  // namespace

bool unprotect(std::span<std::uint8_t> bytes) {
    const std::size_t offset = arrayOffset(bytes);
    if (offset == 0) return false;
    for (std::size_t end = kStride - 2, word = offset + 2; end < bytes.size(); end += kStride, word += 2) {
        if (std::memcmp(&bytes[end], &bytes[offset], 2) != 0) return false;
        std::memcpy(&bytes[end], &bytes[word], 2);
    }
    return true;
}

void protect(std::span<std::uint8_t> bytes) {
    const std::size_t offset = arrayOffset(bytes);
    if (offset == 0) return;
    for (std::size_t end = kStride - 2, word = offset + 2; end < bytes.size(); end += kStride, word += 2) {
        std::memcpy(&bytes[word], &bytes[end], 2);
        std::memcpy(&bytes[end], &bytes[offset], 2);
    }
}

}  // namespace quenzar::recordsvolume
