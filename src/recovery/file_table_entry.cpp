#include "recovery/file_table_entry.h"

#include <algorithm>
#include <cstring>

#include "ntfs/file_time.h"

namespace quenzar::recovery {

namespace {

constexpr std::uint64_t kTicksPerMinute = 600'000'000;
constexpr std::int64_t kMinutesPerDay = 24 * 60;

void putU32(std::span<std::uint8_t, kFileTableEntryBytes> bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getU32(std::span<const std::uint8_t, kFileTableEntryBytes> bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{bytes[offset + i]} << (8 * i);
    return value;
}

// Days from 1970-01-01 of a proleptic Gregorian date (eras of 400 years).
constexpr std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + static_cast<std::int64_t>(dayOfEra) - 719'468;
}

constexpr std::int64_t kDaysTo1970 = -daysFromCivil(1601, 1, 1);
// The minute the text shows as stars: the first of the year 10000.
constexpr std::uint64_t kFirstStarMinute =
    static_cast<std::uint64_t>(daysFromCivil(10000, 1, 1) + kDaysTo1970) * kMinutesPerDay;

// A kept time: minutes plus one in 36 bits, 0 for none.
std::uint64_t storedOf(std::uint32_t low, std::uint8_t high) { return std::uint64_t{high} << 32 | low; }

void text(std::uint64_t stored, char* dest) {
    if (stored == 0) {
        std::fill(dest, dest + kEntryTimeChars, '\0');
        return;
    }
    ntfs::fileTimeText((stored - 1) * kTicksPerMinute, dest);
}

int digitsValue(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The kept time of a text; false for a text fileTimeText cannot have written.
bool parse(const char* source, std::uint64_t& stored) {
    if (std::all_of(source, source + kEntryTimeChars, [](char c) { return c == '\0'; })) {
        stored = 0;
        return true;
    }
    if (std::all_of(source, source + kEntryTimeChars, [](char c) { return c == '*'; })) {
        stored = kFirstStarMinute + 1;
        return true;
    }
    const int year = digitsValue(source, 4), month = digitsValue(source + 5, 2), day = digitsValue(source + 8, 2);
    const int hour = digitsValue(source + 11, 2), minute = digitsValue(source + 14, 2);
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59) {
        return false;
    }
    const std::int64_t days =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970;
    stored = static_cast<std::uint64_t>(days * kMinutesPerDay + hour * 60 + minute) + 1;
    // A day past its month's end (31 April) would come back as another date.
    char again[kEntryTimeChars];
    text(stored, again);
    return std::memcmp(again, source, kEntryTimeChars) == 0;
}

}  // namespace

void FileTableEntry::setCreated(std::uint64_t fileTime) {
    const std::uint64_t stored = fileTime / kTicksPerMinute + 1;
    createdMinute = static_cast<std::uint32_t>(stored);
    minuteHighBits = static_cast<std::uint8_t>((minuteHighBits & 0xF0) | (stored >> 32));
}

void FileTableEntry::setModified(std::uint64_t fileTime) {
    const std::uint64_t stored = fileTime / kTicksPerMinute + 1;
    modifiedMinute = static_cast<std::uint32_t>(stored);
    minuteHighBits = static_cast<std::uint8_t>((minuteHighBits & 0x0F) | ((stored >> 32) << 4));
}

void FileTableEntry::createdText(char* dest) const {
    text(storedOf(createdMinute, minuteHighBits & 0x0F), dest);
}

void FileTableEntry::modifiedText(char* dest) const {
    text(storedOf(modifiedMinute, static_cast<std::uint8_t>(minuteHighBits >> 4)), dest);
}

bool FileTableEntry::setCreatedText(const char* source) {
    std::uint64_t stored = 0;
    const bool read = parse(source, stored);
    if (!read) stored = 0;
    createdMinute = static_cast<std::uint32_t>(stored);
    minuteHighBits = static_cast<std::uint8_t>((minuteHighBits & 0xF0) | (stored >> 32));
    return read;
}

bool FileTableEntry::setModifiedText(const char* source) {
    std::uint64_t stored = 0;
    const bool read = parse(source, stored);
    if (!read) stored = 0;
    modifiedMinute = static_cast<std::uint32_t>(stored);
    minuteHighBits = static_cast<std::uint8_t>((minuteHighBits & 0x0F) | ((stored >> 32) << 4));
    return read;
}

EntryBytes encodeEntry(const FileTableEntry& entry, std::string_view name) {
    EntryBytes bytes{};
    encodeEntryInto(entry, name, bytes);
    return bytes;
}

void encodeEntryInto(const FileTableEntry& entry, std::string_view name,
                     std::span<std::uint8_t, kFileTableEntryBytes> bytes) {
    namespace at = entry_offset;
    bytes[at::kMark] = static_cast<std::uint8_t>(entry.mark);
    std::memcpy(&bytes[at::kExt], entry.ext, 3);
    putU32(bytes, at::kRecordLba, entry.recordLba);
    putU32(bytes, at::kSizeLow, entry.sizeLow);
    putU32(bytes, at::kOwnId, entry.ownId);
    putU32(bytes, at::kParentId, entry.parentId);
    entry.createdText(reinterpret_cast<char*>(&bytes[at::kCreated]));
    entry.modifiedText(reinterpret_cast<char*>(&bytes[at::kModified]));
    bytes[at::kGeneration] = static_cast<std::uint8_t>(entry.generation);
    bytes[at::kFolderFlag] = entry.folderFlag;
    bytes[at::kDeletedFlag] = entry.deletedFlag;
    putU32(bytes, at::kFirstCluster, entry.firstCluster);
    bytes[at::kFragments] = entry.fragments;
    const std::size_t nameBytes = std::min(name.size(), kEntryNameBytes);
    if (nameBytes != 0) std::memcpy(&bytes[at::kName], name.data(), nameBytes);
    std::fill(&bytes[at::kName] + nameBytes, &bytes[at::kNameEnd] + 1, std::uint8_t{0});
    bytes[at::kSizeHigh] = static_cast<std::uint8_t>(entry.sizeHigh);
    bytes[at::kSizeHigh + 1] = static_cast<std::uint8_t>(entry.sizeHigh >> 8);
    bytes[at::kLineEnd] = 0x0D;
    bytes[at::kLineEnd + 1] = 0x0A;
}

DecodedEntry decodeEntry(std::span<const std::uint8_t, kFileTableEntryBytes> bytes) {
    namespace at = entry_offset;
    DecodedEntry decoded;
    FileTableEntry& entry = decoded.entry;
    entry.mark = static_cast<char>(bytes[at::kMark]);
    std::memcpy(entry.ext, &bytes[at::kExt], 3);
    entry.recordLba = getU32(bytes, at::kRecordLba);
    entry.sizeLow = getU32(bytes, at::kSizeLow);
    entry.ownId = getU32(bytes, at::kOwnId);
    entry.parentId = getU32(bytes, at::kParentId);
    entry.setCreatedText(reinterpret_cast<const char*>(&bytes[at::kCreated]));
    entry.setModifiedText(reinterpret_cast<const char*>(&bytes[at::kModified]));
    entry.generation = static_cast<char>(bytes[at::kGeneration]);
    entry.folderFlag = bytes[at::kFolderFlag];
    entry.deletedFlag = bytes[at::kDeletedFlag];
    entry.firstCluster = getU32(bytes, at::kFirstCluster);
    entry.fragments = bytes[at::kFragments];
    const char* name = reinterpret_cast<const char*>(&bytes[at::kName]);
    decoded.name = std::string_view(name, strnlen(name, kEntryNameBytes));
    entry.sizeHigh = static_cast<std::uint16_t>(bytes[at::kSizeHigh] | (bytes[at::kSizeHigh + 1] << 8));
    return decoded;
}

}  // namespace quenzar::recovery
