// An existing FILE record taken apart for editing: each attribute kept as its own bytes, so that
// one can be replaced by a longer one and those after it move along when the record is put back
// together. The record is handled with its update sequence undone.
//
// Record header (NTFS 3.1):            Attribute header:
//   14h  2  offset of the first attribute    00h  4  type        08h  1  non-resident
//   18h  4  bytes in use                     04h  4  length      0Eh  2  attribute id
//   1Ch  4  bytes allocated (the record)
// Resident:      10h 4 value length, 14h 2 value offset
// Non-resident:  18h 8 last VCN, 20h 2 run list offset, 28h 8 allocated, 30h 8 data, 38h 8 initialized size
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "records_volume/run_list.h"

namespace quenzar::recordsvolume {

struct Attribute {
    std::vector<std::uint8_t> bytes;
    std::uint32_t type() const;
};

class RecordAttributes {
public:
    // Throws when the attributes do not lie within the record.
    explicit RecordAttributes(std::vector<std::uint8_t> record);

    // The first attribute of the type; throws when the record has none.
    Attribute& find(std::uint32_t type);

    // The record with its attributes laid out again and its bytes in use set; throws when they no
    // longer fit it.
    std::vector<std::uint8_t> assemble() const;

private:
    std::vector<std::uint8_t> header_;  // the bytes before the first attribute
    std::vector<Attribute> attributes_;
    std::size_t recordBytes_;
};

std::vector<Run> runsOf(const Attribute& attribute);

// A non-resident attribute over these runs: its run list, last VCN and sizes (allocated size the
// runs' clusters).
void setRuns(Attribute& attribute, std::span<const Run> runs, std::uint32_t clusterBytes, std::uint64_t dataSize);

std::span<const std::uint8_t> residentValue(const Attribute& attribute);
void setResidentValue(Attribute& attribute, std::span<const std::uint8_t> value);

}  // namespace quenzar::recordsvolume
