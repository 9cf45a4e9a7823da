// The files of an analysis for scripts: each entry of the file table with what its FILE record,
// read again from the disk, tells beyond the table's 128 bytes: the record's sequence number, the
// four times of $STANDARD_INFORMATION whole and those of the name's $FILE_NAME beside them, the
// real size, every data run, the named streams, and the real path below the volume's root
// (UTF-8). The command line writes them as JSON lines and as The Sleuth Kit's body file; the
// attribute numbers are kept for the body file's "record-type-instance" field.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ntfs/file_record.h"
#include "recovery/file_table.h"
#include "recovery/restore.h"

namespace quenzar::recovery {

// The $FILE_NAME attribute of the name a file is listed under. Its times are set when the name is
// made or moved and are not changed by the usual programs that change $STANDARD_INFORMATION's,
// so a difference between the two shows times set back by hand.
struct ListedFileName {
    std::uint64_t created = 0, modified = 0, mftModified = 0, accessed = 0;  // FILETIME values, UTC
    std::uint16_t attributeId = 0;  // the attribute's instance number in its record (header 0Eh)
    std::uint32_t valueBytes = 0;   // its content: 66 bytes and the name's UTF-16 units
};

// A named $DATA attribute ("report.doc:summary").
struct ListedStream {
    std::string name;  // UTF-8
    std::uint16_t attributeId = 0;
    std::uint64_t size = 0;
    std::vector<ntfs::DataRun> runs;  // empty when the content is resident
};

// Attribute types as the body file names them.
inline constexpr std::uint32_t kFileNameType = 0x30;
inline constexpr std::uint32_t kDataType = 0x80;
inline constexpr std::uint32_t kIndexRootType = 0x90;

struct ListedFile {
    const FileTableEntry* entry = nullptr;  // the table's entry
    bool recordRead = false;                // false: the record no longer reads, only the table's facts
    std::uint16_t sequence = 0;             // the record's sequence number (header 10h)
    std::uint64_t size = 0;                 // the real size of $DATA; 0 for folders
    // FILETIME values (100 ns steps since 1601, UTC) of $STANDARD_INFORMATION; 0 when not read.
    std::uint64_t created = 0, modified = 0, mftModified = 0, accessed = 0;
    // Below the volume's root, "/" between names, UTF-8; a file whose folder is gone starts with its
    // lost folder's name.
    std::string path;
    std::vector<ntfs::DataRun> runs;  // of the unnamed $DATA, sparse ones included
    // $STANDARD_INFORMATION's file attributes (1 read-only, 2 hidden, 4 system, ...) and its owner
    // number (0 in the older 48-byte form, which has none).
    std::uint32_t fileAttributes = 0;
    std::uint32_t ownerId = 0;
    // The $FILE_NAME of the listed name; none when the record was not read or the name lies in
    // another record (a file whose attributes continue in extension records).
    std::optional<ListedFileName> fileName;
    // The attribute that holds the content: a file's unnamed $DATA, a folder's index root "$I30";
    // contentType 0 when its record does not hold it. contentBytes: the index root's size.
    std::uint32_t contentType = 0;
    std::uint16_t contentId = 0;
    std::uint64_t contentBytes = 0;
    std::vector<ListedStream> streams;  // in the record's order
};

// Hands every file and folder of the table (lost folders and the root folder left out), in
// table order, to `take`. Returns false when the disk could not be opened; the table's facts are
// handed over then, without what only the records tell.
bool listFiles(const RestoreSource& source, const FileTable& table,
               const std::function<void(const ListedFile&)>& take);

// A FILETIME as ISO 8601 UTC with its 100-nanosecond digits: "2024-03-01T12:00:00.1234567Z".
std::string isoTime(std::uint64_t fileTime);
// The same appended to a text.
void appendIsoTime(std::string& out, std::uint64_t fileTime);
// A FILETIME as seconds since 1970-01-01 UTC; 0 for a time before it.
std::int64_t unixTime(std::uint64_t fileTime);

}  // namespace quenzar::recovery
