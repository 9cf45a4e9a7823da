#include "records_volume/new_records.h"

#include <array>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "records_volume/fields.h"
#include "records_volume/update_sequence.h"

namespace quenzar::recordsvolume {

namespace {

constexpr std::uint16_t kInUse = 0x01;
constexpr std::uint16_t kFolder = 0x02;
constexpr std::uint32_t kArchive = 0x20;
constexpr std::size_t kFirstAttribute = 0x38;

// Writes a record's header and then its resident attributes one after the other.
class RecordWriter {
public:
    RecordWriter(std::span<std::uint8_t> record, std::uint32_t number, std::uint16_t sequence, std::uint16_t links,
                 std::uint16_t flags)
        : record_(record) {
        std::memset(record_.data(), 0, kRecordBytes);
        std::memcpy(&record_[0], "FILE", 4);
        putLe16(&record_[0x04], 0x30);
        putLe16(&record_[0x06], kRecordBytes / 512 + 1);
        putLe16(&record_[0x10], sequence);
        putLe16(&record_[0x12], links);
        putLe16(&record_[0x14], kFirstAttribute);
        putLe16(&record_[0x16], flags);
        putLe32(&record_[0x1C], kRecordBytes);
        putLe32(&record_[0x2C], number);
        putLe16(&record_[0x30], 1);  // the update sequence number
    }

    // A resident attribute with an optional name (ASCII, stored as UTF-16) and its value.
    void add(std::uint32_t type, std::span<const std::uint8_t> value, std::uint8_t residentFlags = 0,
             std::string_view name = {}) {
        const std::size_t valueAt = (0x18 + 2 * name.size() + 7) & ~std::size_t{7};
        const std::size_t length = (valueAt + value.size() + 7) & ~std::size_t{7};
        std::uint8_t* attribute = &record_[end_];
        putLe32(attribute, type);
        putLe32(attribute + 0x04, static_cast<std::uint32_t>(length));
        attribute[0x09] = static_cast<std::uint8_t>(name.size());
        putLe16(attribute + 0x0A, 0x18);
        putLe16(attribute + 0x0E, nextId_++);
        putLe32(attribute + 0x10, static_cast<std::uint32_t>(value.size()));
        putLe16(attribute + 0x14, static_cast<std::uint16_t>(valueAt));
        attribute[0x16] = residentFlags;
        for (std::size_t i = 0; i < name.size(); ++i) attribute[0x18 + 2 * i] = static_cast<std::uint8_t>(name[i]);
        if (!value.empty()) std::memcpy(attribute + valueAt, value.data(), value.size());
        end_ += length;
    }

    // Closes the attributes with the end marker and applies the update sequence.
    void finish() {
        putLe32(&record_[end_], 0xFFFFFFFF);
        putLe32(&record_[0x18], static_cast<std::uint32_t>(end_ + 8));
        putLe16(&record_[0x28], nextId_);
        protect(record_.first(kRecordBytes));
    }

private:
    std::span<std::uint8_t> record_;
    std::size_t end_ = kFirstAttribute;
    std::uint16_t nextId_ = 0;
};

// $STANDARD_INFORMATION in its 48-byte form: four times and the file attribute flags.
std::array<std::uint8_t, 48> standardInformation(std::uint64_t time, std::uint32_t flags) {
    std::array<std::uint8_t, 48> value{};
    for (std::size_t i = 0; i < 4; ++i) putLe64(&value[8 * i], time);
    putLe32(&value[0x20], flags);
    return value;
}

}  // namespace

std::uint64_t fileTimeNow() {
    const auto sinceUnixEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(sinceUnixEpoch);
    return static_cast<std::uint64_t>(ticks.count()) + 116444736000000000ULL;  // 1601 to 1970
}

std::vector<std::uint8_t> fileNameValue(std::uint64_t parent, std::string_view name, std::uint32_t flags,
                                        std::uint64_t dataSize, std::uint64_t time) {
    std::vector<std::uint8_t> value(0x42 + 2 * name.size(), 0);
    putLe64(&value[0x00], parent);
    for (std::size_t i = 0; i < 4; ++i) putLe64(&value[0x08 + 8 * i], time);
    putLe64(&value[0x28], (dataSize + 7) & ~std::uint64_t{7});  // allocated: a resident value's 8-byte steps
    putLe64(&value[0x30], dataSize);
    putLe32(&value[0x38], flags);
    value[0x40] = static_cast<std::uint8_t>(name.size());
    value[0x41] = 1;  // Win32 name space: the names are too long for 8.3, no DOS name goes with them
    for (std::size_t i = 0; i < name.size(); ++i) value[0x42 + 2 * i] = static_cast<std::uint8_t>(name[i]);
    return value;
}

void buildFolderRecord(std::span<std::uint8_t> record, std::uint32_t number, std::uint64_t parent,
                       std::string_view name, std::uint64_t time) {
    RecordWriter writer(record, number, 1, 1, kInUse | kFolder);
    writer.add(0x10, standardInformation(time, 0));
    writer.add(0x30, fileNameValue(parent, name, kFolderNameFlags, 0, time), 1);
    // $INDEX_ROOT of $I30: names ($FILE_NAME, 30h) by collation 1 (file names), 4,096-byte index
    // blocks of one cluster; its node holds the end entry alone (16 bytes, flag 2).
    std::array<std::uint8_t, 48> root{};
    putLe32(&root[0x00], 0x30);
    putLe32(&root[0x04], 1);
    putLe32(&root[0x08], 4096);
    root[0x0C] = 1;
    putLe32(&root[0x10], 0x10);  // node header: first entry, end of entries, allocated
    putLe32(&root[0x14], 0x20);
    putLe32(&root[0x18], 0x20);
    putLe16(&root[0x28], 0x10);  // the end entry: length, then flags at 0Ch
    putLe16(&root[0x2C], 0x02);
    writer.add(0x90, root, 0, "$I30");
    writer.finish();
}

void buildFileRecord(std::span<std::uint8_t> record, std::uint32_t number, std::uint64_t parent,
                     std::string_view name, std::uint32_t size, bool deleted, std::uint64_t time) {
    static const std::vector<std::uint8_t> xs(kRecordBytes / 2, 'x');
    if (size > xs.size()) throw std::runtime_error("a file too large to keep resident");
    RecordWriter writer(record, number, deleted ? 2 : 1, 1, deleted ? 0 : kInUse);
    writer.add(0x10, standardInformation(time, kArchive));
    writer.add(0x30, fileNameValue(parent, name, kArchive, size, time), 1);
    writer.add(0x80, std::span(xs).first(size));
    writer.finish();
}

void buildEmptyRecord(std::span<std::uint8_t> record, std::uint32_t number) {
    RecordWriter writer(record, number, 1, 0, 0);
    writer.finish();
}

}  // namespace quenzar::recordsvolume
