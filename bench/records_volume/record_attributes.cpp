#include "records_volume/record_attributes.h"

#include <stdexcept>

#include "records_volume/fields.h"

namespace quenzar::recordsvolume {

namespace {

constexpr std::uint32_t kEndMarker = 0xFFFFFFFF;

std::size_t align8(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

}  // namespace

std::uint32_t Attribute::type() const { return le32(bytes.data()); }

RecordAttributes::RecordAttributes(std::vector<std::uint8_t> record) : recordBytes_(record.size()) {
    std::size_t at = le16(&record[0x14]);
    if (at < 0x30 || at >= record.size()) throw std::runtime_error("a FILE record's attributes do not start within it");
    header_.assign(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(at));
    while (at + 8 <= record.size() && le32(&record[at]) != kEndMarker) {
        const std::size_t length = le32(&record[at + 4]);
        if (length < 0x18 || length % 8 != 0 || at + length > record.size()) {
            throw std::runtime_error("a FILE record's attribute does not fit it");
        }
        attributes_.push_back({{record.begin() + static_cast<std::ptrdiff_t>(at),
                                record.begin() + static_cast<std::ptrdiff_t>(at + length)}});
        at += length;
    }
    if (at + 8 > record.size()) throw std::runtime_error("a FILE record has no end marker");
}

Attribute& RecordAttributes::find(std::uint32_t type) {
    for (Attribute& attribute : attributes_) {
        if (attribute.type() == type) return attribute;
    }
    throw std::runtime_error("a FILE record lacks an attribute it should have");
}

std::vector<std::uint8_t> RecordAttributes::assemble() const {
    std::vector<std::uint8_t> record(header_);
    for (const Attribute& attribute : attributes_) record.insert(record.end(), attribute.bytes.begin(), attribute.bytes.end());
    const std::size_t end = record.size();
    if (end + 8 > recordBytes_) throw std::runtime_error("the attributes no longer fit their FILE record");
    record.resize(recordBytes_, 0);
    putLe32(&record[end], kEndMarker);
    putLe32(&record[0x18], static_cast<std::uint32_t>(end + 8));
    return record;
}

std::vector<Run> runsOf(const Attribute& attribute) {
    if (attribute.bytes[8] == 0) throw std::runtime_error("an attribute expected non-resident is resident");
    return decodeRuns(attribute.bytes, le16(&attribute.bytes[0x20]));
}

void setRuns(Attribute& attribute, std::span<const Run> runs, std::uint32_t clusterBytes, std::uint64_t dataSize) {
    const std::vector<std::uint8_t> list = encodeRuns(runs);
    std::vector<std::uint8_t>& bytes = attribute.bytes;
    const std::size_t listAt = le16(&bytes[0x20]);
    bytes.resize(listAt);
    bytes.insert(bytes.end(), list.begin(), list.end());
    bytes.resize(align8(bytes.size()), 0);
    const std::uint64_t clusters = clusterCount(runs);
    putLe32(&bytes[0x04], static_cast<std::uint32_t>(bytes.size()));
    putLe64(&bytes[0x18], clusters - 1);
    putLe64(&bytes[0x28], clusters * clusterBytes);
    putLe64(&bytes[0x30], dataSize);
    putLe64(&bytes[0x38], dataSize);
}

std::span<const std::uint8_t> residentValue(const Attribute& attribute) {
    const std::size_t at = le16(&attribute.bytes[0x14]);
    const std::size_t length = le32(&attribute.bytes[0x10]);
    if (attribute.bytes[8] != 0 || at + length > attribute.bytes.size()) {
        throw std::runtime_error("a resident attribute's value does not fit it");
    }
    return std::span(attribute.bytes).subspan(at, length);
}

void setResidentValue(Attribute& attribute, std::span<const std::uint8_t> value) {
    std::vector<std::uint8_t>& bytes = attribute.bytes;
    bytes.resize(le16(&bytes[0x14]));
    bytes.insert(bytes.end(), value.begin(), value.end());
    bytes.resize(align8(bytes.size()), 0);
    putLe32(&bytes[0x04], static_cast<std::uint32_t>(bytes.size()));
    putLe32(&bytes[0x10], static_cast<std::uint32_t>(value.size()));
}

}  // namespace quenzar::recordsvolume
