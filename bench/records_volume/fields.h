// Little-endian fields of on-disk structures at byte offsets: the platform's readers and writers,
// and the 64-bit writer that sizes and file references need.
#pragma once

#include <cstdint>

#include "platform/little_endian.h"

namespace quenzar::recordsvolume {

using platform::le16;
using platform::le32;
using platform::le64;
using platform::putLe16;
using platform::putLe32;

inline void putLe64(std::uint8_t* p, std::uint64_t value) {
    putLe32(p, static_cast<std::uint32_t>(value));
    putLe32(p + 4, static_cast<std::uint32_t>(value >> 32));
}

// A file reference: the record number in the low 48 bits, its sequence number above them.
inline std::uint64_t fileReference(std::uint64_t record, std::uint16_t sequence) {
    return record | std::uint64_t{sequence} << 48;
}

}  // namespace quenzar::recordsvolume
