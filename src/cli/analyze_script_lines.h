// The lines salvage analyze writes for scripts: JSON, one object a line, and The Sleuth Kit's body
// file, each opened by a line that describes the volume.
#pragma once

#include <cstdint>
#include <string>

#include "recovery/file_listing.h"

namespace quenzar::cli {

// Where the volume lies on its disk and the units its numbers count in.
struct ListedVolume {
    std::uint64_t startLba = 0;
    std::uint32_t sectorBytes = 0;
    std::uint64_t clusterBytes = 0;
    std::uint32_t recordBytes = 0;
};

// {"volume":{"offset_bytes":…,"start_lba":…,"sector_size":…,"cluster_size":…,"record_size":…}}
std::string volumeJsonLine(const ListedVolume& volume);
// One object: record, sequence, parent, generation, folder, deleted, size, the four times of
// $STANDARD_INFORMATION, "file_name" (the four times of $FILE_NAME, or null), the path, the
// fragments and runs of the unnamed data, and "streams" (name, size, runs). Appended to `out`.
void appendJsonLine(std::string& out, const recovery::ListedFile& file);

// A comment line that mactime passes over (it holds no "|"), with the facts of volumeJsonLine.
std::string volumeBodyLine(const ListedVolume& volume);
// The body file's lines of one file as fls -m writes them: its $FILE_NAME (" ($FILE_NAME)" after
// the name, that attribute's size and times), its content (the unnamed $DATA of a file, the index
// root of a folder), and each named stream ("name:stream"), each line
// MD5|name|record-type-instance|mode|UID|GID|size|atime|mtime|ctime|crtime. Appended to `out`.
void appendBodyLines(std::string& out, const recovery::ListedFile& file);

}  // namespace quenzar::cli
