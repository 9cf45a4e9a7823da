#include "recovery/file_listing.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "ntfs/attribute_header.h"
#include "ntfs/data_runs.h"
#include "platform/code_page_1251.h"
#include "platform/little_endian.h"
#include "recovery/directory_tree.h"
#include "recovery/folder_names.h"

namespace quenzar::recovery {

namespace {

constexpr std::uint64_t kFileTimeTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kUnixEpochSeconds = 11'644'473'600;
// The record header's sequence number.
constexpr std::size_t kSequenceAt = 0x10;

// Days since 1970-01-01 into a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t days, int& year, unsigned& month, unsigned& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0));
}

// Offsets inside the content of $STANDARD_INFORMATION and $FILE_NAME.
constexpr std::size_t kStandardFlagsAt = 0x20;
constexpr std::size_t kStandardOwnerAt = 0x30;
constexpr std::size_t kFileNameTimesAt = 0x08;  // created, modified, MFT modified, accessed
constexpr std::size_t kFileNameLengthAt = 0x40;
constexpr std::size_t kFileNameCharsAt = 0x42;
constexpr std::size_t kAttributeIdAt = 0x0E;
constexpr std::uint32_t kStandardInformationType = 0x10;

// The content of a resident attribute, checked to lie inside the attribute; empty otherwise.
std::span<const std::uint8_t> residentContent(std::span<const std::uint8_t> record, std::size_t offset,
                                              const ntfs::AttributeHeader& header) {
    if (header.nonResident || header.length < ntfs::kResidentHeaderBytes) return {};
    const ntfs::ResidentContent content = ntfs::readResidentContent(&record[offset]);
    if (content.offset > header.length || content.byteCount > header.length - content.offset) return {};
    return record.subspan(offset + content.offset, content.byteCount);
}

// The attribute's name in UTF-16, empty when it has none or it does not lie inside the attribute.
std::u16string attributeName(std::span<const std::uint8_t> record, std::size_t offset,
                             const ntfs::AttributeHeader& header) {
    std::u16string name;
    const std::size_t bytes = std::size_t{header.nameChars} * 2;
    if (header.nameOffset > header.length || bytes > header.length - header.nameOffset) return name;
    for (std::size_t i = 0; i < header.nameChars; ++i) {
        name += static_cast<char16_t>(platform::le16(&record[offset + header.nameOffset + 2 * i]));
    }
    return name;
}

// What the body file and the JSON lines need beyond the decoder's facts, read from the record's
// attributes as decodeFileRecord leaves them (update sequence undone). `name` is the name the file
// is listed under: its $FILE_NAME is the one of that name (a file with a DOS name has two).
void readAttributes(std::span<const std::uint8_t> record, const std::u16string& name, bool folder, ListedFile& file) {
    ntfs::forEachAttribute(record, [&](std::size_t offset, const ntfs::AttributeHeader& header) {
        const std::uint16_t id = platform::le16(&record[offset + kAttributeIdAt]);
        const std::span<const std::uint8_t> content = residentContent(record, offset, header);
        if (header.type == kStandardInformationType) {
            if (content.size() >= kStandardFlagsAt + 4) file.fileAttributes = platform::le32(&content[kStandardFlagsAt]);
            if (content.size() >= kStandardOwnerAt + 4) file.ownerId = platform::le32(&content[kStandardOwnerAt]);
        } else if (header.type == kFileNameType && !file.fileName && content.size() >= kFileNameCharsAt) {
            const std::size_t chars = content[kFileNameLengthAt];
            if (kFileNameCharsAt + 2 * chars > content.size() || chars != name.size()) return true;
            for (std::size_t i = 0; i < chars; ++i) {
                if (platform::le16(&content[kFileNameCharsAt + 2 * i]) != name[i]) return true;
            }
            ListedFileName fileName;
            fileName.created = platform::le64(&content[kFileNameTimesAt]);
            fileName.modified = platform::le64(&content[kFileNameTimesAt + 8]);
            fileName.mftModified = platform::le64(&content[kFileNameTimesAt + 16]);
            fileName.accessed = platform::le64(&content[kFileNameTimesAt + 24]);
            fileName.attributeId = id;
            fileName.valueBytes = static_cast<std::uint32_t>(content.size());
            file.fileName = fileName;
        } else if (header.type == kIndexRootType && folder && file.contentType == 0 &&
                   attributeName(record, offset, header) == u"$I30") {
            file.contentType = kIndexRootType;
            file.contentId = id;
            file.contentBytes = content.size();
        } else if (header.type == kDataType && header.nameChars == 0) {
            if (!folder && file.contentType == 0) {
                file.contentType = kDataType;
                file.contentId = id;
            }
        } else if (header.type == kDataType) {
            ListedStream stream;
            stream.name = platform::utf16ToUtf8(attributeName(record, offset, header));
            stream.attributeId = id;
            if (!header.nonResident) {
                stream.size = content.size();
            } else if (header.length >= ntfs::kNonResidentHeaderBytes) {
                const ntfs::NonResidentSizes sizes = ntfs::readNonResidentSizes(&record[offset]);
                // A later part of a stream that other records begin is not a stream of its own.
                if (sizes.firstVcn != 0) return true;
                stream.size = sizes.realSize;
                if (sizes.runListOffset < header.length) {
                    ntfs::decodeRunList(record.first(offset + header.length), offset + sizes.runListOffset, stream.runs);
                }
            } else {
                return true;
            }
            file.streams.push_back(std::move(stream));
        }
        return true;
    });
}

}  // namespace

void appendIsoTime(std::string& out, std::uint64_t fileTime) {
    const std::uint64_t seconds = fileTime / kFileTimeTicksPerSecond;
    const auto ticks = static_cast<unsigned>(fileTime % kFileTimeTicksPerSecond);
    // Days counted from 1970 may be negative for times before it.
    const std::int64_t sinceEpoch = static_cast<std::int64_t>(seconds) - static_cast<std::int64_t>(kUnixEpochSeconds);
    std::int64_t days = sinceEpoch / 86400;
    std::int64_t secondOfDay = sinceEpoch % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // The files of a volume were mostly made on a few days: the date of the day asked for last is
    // kept, which spares the calendar arithmetic for nearly every call of a listing.
    thread_local std::int64_t lastDays = std::numeric_limits<std::int64_t>::min();
    thread_local int year = 0;
    thread_local unsigned month = 0, day = 0;
    if (days != lastDays) {
        civilFromDays(days, year, month, day);
        lastDays = days;
    }
    // Written digit by digit into the line itself: a listing formats eight of these a file.
    if (year < 0 || year > 9999) {
        char text[48];
        std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u.%07uZ", year, month, day,
                      static_cast<unsigned>(secondOfDay / 3600), static_cast<unsigned>(secondOfDay / 60 % 60),
                      static_cast<unsigned>(secondOfDay % 60), ticks);
        out += text;
        return;
    }
    constexpr std::string_view kPattern = "0000-00-00T00:00:00.0000000Z";
    const std::size_t start = out.size();
    out.append(kPattern);
    char* text = out.data() + start;
    const auto put = [text](std::size_t at, unsigned value, std::size_t width) {
        for (std::size_t i = width; i-- > 0; value /= 10) text[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, static_cast<unsigned>(year), 4);
    put(5, month, 2);
    put(8, day, 2);
    put(11, static_cast<unsigned>(secondOfDay / 3600), 2);
    put(14, static_cast<unsigned>(secondOfDay / 60 % 60), 2);
    put(17, static_cast<unsigned>(secondOfDay % 60), 2);
    put(20, ticks, 7);
}

std::string isoTime(std::uint64_t fileTime) {
    std::string text;
    appendIsoTime(text, fileTime);
    return text;
}

std::int64_t unixTime(std::uint64_t fileTime) {
    const std::uint64_t seconds = fileTime / kFileTimeTicksPerSecond;
    return seconds <= kUnixEpochSeconds ? 0 : static_cast<std::int64_t>(seconds - kUnixEpochSeconds);
}

bool listFiles(const RestoreSource& source, const FileTable& table,
               const std::function<void(const ListedFile&)>& take) {
    // The table is in MFT order: its records are read in disk order, the folders' for their
    // names as they are needed, each by itself.
    SourceRecords records(source, SourceRecords::Order::DiskOrder);
    SourceRecords folderRecords(source);
    FolderNames folders(table, [&](const FileTableEntry& folder, std::vector<std::uint8_t>& buffer,
                                   ntfs::FileRecordInfo& info) {
        return folderRecords.isOpen() && folderRecords.read(folder, buffer, info);
    });
    std::vector<std::uint8_t> buffer;
    // The path down to each folder, "/" after every name, made once for all the files in it.
    std::unordered_map<std::uint64_t, std::string> folderPaths;
    // One file's facts, made anew for each while its strings and lists keep their room.
    ListedFile file;
    for (std::size_t index = 0; index < table.size(); ++index) {
        const FileTableEntry& entry = table[index];
        if (isLostFolder(table, index) || (entry.isFolder() && entry.ownId == kRootFolderRecord)) continue;
        std::string path = std::move(file.path);
        std::vector<ntfs::DataRun> runs = std::move(file.runs);
        std::vector<ListedStream> streams = std::move(file.streams);
        file = ListedFile{};
        path.clear();
        runs.clear();
        streams.clear();
        file.path = std::move(path);
        file.runs = std::move(runs);
        file.streams = std::move(streams);
        file.entry = &entry;
        file.size = entry.isFolder() ? 0 : entry.size();
        ntfs::FileRecordInfo info;
        std::u16string name = platform::cp1251ToUtf16(table.name(entry));
        if (records.isOpen() && records.read(entry, buffer, info)) {
            file.recordRead = true;
            file.sequence = platform::le16(buffer.data() + kSequenceAt);
            if (!entry.isFolder()) file.size = info.realSize;
            file.created = info.created;
            file.modified = info.modified;
            file.mftModified = info.mftModified;
            file.accessed = info.accessed;
            name = recordName(buffer, info);
            readAttributes(buffer, name, entry.isFolder(), file);
            if (info.nonResident) {
                for (std::size_t r = 0; r < ntfs::kRunListMaxFragments && info.runs[r].clusterCount != 0; ++r) {
                    file.runs.push_back(info.runs[r]);
                }
            }
        }
        const std::uint64_t key = folderKey(entry.generation, entry.parentId);
        auto folderPath = folderPaths.find(key);
        if (folderPath == folderPaths.end()) {
            std::string text;
            for (const std::u16string& folder : folders.chain(entry).names) text += platform::utf16ToUtf8(folder) + "/";
            folderPath = folderPaths.emplace(key, std::move(text)).first;
        }
        file.path += folderPath->second;
        file.path += platform::utf16ToUtf8(name);
        take(file);
    }
    return records.isOpen();
}

}  // namespace quenzar::recovery
