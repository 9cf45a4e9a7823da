// The FILE records this program writes, each built whole into 1,024 bytes with its update
// sequence applied, as a driver leaves them: a folder, a small file (in use or deleted again) and
// an empty record, never used, for the numbers below the first one the volume's files take.
//
// Header: 00h "FILE", 04h array offset 30h, 06h three words, 10h sequence number, 12h link count,
// 14h first attribute 38h, 16h flags (1 in use, 2 folder), 18h bytes in use, 1Ch 1,024 allocated,
// 20h base record 0, 28h next attribute id, 2Ch the record's own number.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quenzar::recordsvolume {

constexpr std::size_t kRecordBytes = 1024;

// The times of a record's attributes: 100-ns units since 1601 (FILETIME).
std::uint64_t fileTimeNow();

// A $FILE_NAME value (also the key of the name's entry in its folder's index): the parent folder's
// reference, the times, the data's sizes, the file attribute flags, the Win32 name.
std::vector<std::uint8_t> fileNameValue(std::uint64_t parent, std::string_view name, std::uint32_t flags,
                                        std::uint64_t dataSize, std::uint64_t time);

// A folder in use, sequence number 1, with an empty $I30 index in its $INDEX_ROOT.
void buildFolderRecord(std::span<std::uint8_t> record, std::uint32_t number, std::uint64_t parent,
                       std::string_view name, std::uint64_t time);

// A file of `size` bytes of 'x' kept resident. A deleted one is as deleting it leaves it: not in
// use, its sequence number one up (2), its attributes still there.
void buildFileRecord(std::span<std::uint8_t> record, std::uint32_t number, std::uint64_t parent,
                     std::string_view name, std::uint32_t size, bool deleted, std::uint64_t time);

// A record of the $MFT never used: no attributes, not in use.
void buildEmptyRecord(std::span<std::uint8_t> record, std::uint32_t number);

// The $FILE_NAME flag a folder's name carries: it has a name index.
constexpr std::uint32_t kFolderNameFlags = 0x10000000;

}  // namespace quenzar::recordsvolume
