// The 128 bytes of a work file entry, checked field by field against a hand-made layout, the
// entry's times and names as the table keeps them in memory, and the work file written and read
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recovery/file_table.h"
#include "recovery/file_table_entry.h"
#include "recovery/work_file.h"
#include "support/temp_folder.h"

namespace quenzar::recovery {
namespace {

FileTableEntry sampleEntry() {
    FileTableEntry entry;
    std::memcpy(entry.ext, "DOC", 3);
    entry.recordLba = 0x12345678;
    entry.sizeLow = 0x89ABCDEF;
    entry.ownId = 0x00010203;
    entry.parentId = 5;
    entry.setCreatedText("2007.12.27 00:00");
    entry.setModifiedText("2023.01.02 12:05");
    entry.generation = '1';
    entry.folderFlag = kFileFlag;
    entry.deletedFlag = kDeletedFlag;
    entry.firstCluster = 0xA1B2C3D4;
    entry.fragments = 3;
    entry.sizeHigh = 0x0102;
    return entry;
}

constexpr std::string_view kSampleName = "Отчёт.doc";

TEST(FileTableEntryTest, BytesAreLaidOutFieldByField) {
    const EntryBytes bytes = encodeEntry(sampleEntry(), kSampleName);
    std::vector<std::uint8_t> expected;
    auto text = [&](const char* s, std::size_t n) { expected.insert(expected.end(), s, s + n); };
    auto le = [&](std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) expected.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    text("0", 1);                    // 0   mark
    text("DOC", 3);                  // 1   ext
    le(0x12345678, 4);               // 4   recordLba
    le(0x89ABCDEF, 4);               // 8   sizeLow
    le(0x00010203, 4);               // 12  ownId
    le(5, 4);                        // 16  parentId
    text("2007.12.27 00:00", 16);    // 20  created
    text("2023.01.02 12:05", 16);    // 36  modified
    text("1", 1);                    // 52  generation
    le(0x20, 1);                     // 53  file
    le(0xD3, 1);                     // 54  deleted
    le(0xA1B2C3D4, 4);               // 55  firstCluster, unaligned
    le(3, 1);                        // 59  fragments
    // 60  name: "Отчёт.doc" in code page 1251, one byte a letter, zero-padded to 63
    const std::uint8_t name[] = {0xCE, 0xF2, 0xF7, 0xB8, 0xF2, '.', 'd', 'o', 'c'};
    expected.insert(expected.end(), std::begin(name), std::end(name));
    expected.resize(123, 0);
    le(0, 1);                        // 123 ends the name
    le(0x0102, 2);                   // 124 sizeHigh
    le(0x0A0D, 2);                   // 126 CR LF
    ASSERT_EQ(expected.size(), 128u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);
}

TEST(FileTableEntryTest, ReadsBackWhatItWrites) {
    const FileTableEntry entry = sampleEntry();
    // A name of the full 63 bytes keeps its last byte; the terminating zero is byte 123. A longer
    // one is cut there.
    const std::string longName(kEntryNameBytes + 5, 'n');
    const EntryBytes bytes = encodeEntry(entry, longName);
    EXPECT_EQ(bytes[122], 'n');
    EXPECT_EQ(bytes[123], 0);
    const DecodedEntry decoded = decodeEntry(bytes);
    EXPECT_EQ(decoded.name, longName.substr(0, kEntryNameBytes));
    const FileTableEntry& back = decoded.entry;
    EXPECT_EQ(encodeEntry(back, decoded.name), bytes);
    EXPECT_EQ(back.size(), 0x0102'89ABCDEFull);
    EXPECT_TRUE(back.isDeleted());
    EXPECT_FALSE(back.isFolder());
}

// The times are kept to the minute and come back as the text the work file had: none (zero
// bytes), the first and last minutes the text can show, stars beyond the year 9999, a minute
// count beyond 32 bits; a text no analysis writes is read as no time.
TEST(FileTableEntryTest, TimesKeepTheirText) {
    constexpr std::uint64_t kTicksPerMinute = 600'000'000;
    const struct {
        std::uint64_t fileTime;
        const char* text;
    } times[] = {
        {0, "1601.01.01 00:00"},
        {132'223'104'000'000'000ull + 59 * 10'000'000ull, "2020.01.01 00:00"},  // seconds are dropped
        {(std::uint64_t{1} << 32) * kTicksPerMinute, "9767.02.16 04:16"},      // minute 2^32
        {2'650'467'743'990'000'000ull, "9999.12.31 23:59"},
        {2'650'467'744'000'000'000ull, "****************"},
        {~std::uint64_t{0}, "****************"},
    };
    for (const auto& t : times) {
        FileTableEntry entry;
        entry.setCreated(t.fileTime);
        entry.setModified(t.fileTime);
        char created[16], modified[16];
        entry.createdText(created);
        entry.modifiedText(modified);
        EXPECT_EQ(std::string(created, 16), t.text) << t.fileTime;
        EXPECT_EQ(std::string(modified, 16), t.text) << t.fileTime;
        FileTableEntry read;
        EXPECT_TRUE(read.setModifiedText(t.text)) << t.text;
        read.modifiedText(modified);
        EXPECT_EQ(std::string(modified, 16), t.text);
        read.createdText(created);
        EXPECT_EQ(std::string(created, 16), std::string(16, '\0'));  // the other time untouched
    }
    for (const char* bad : {"2021.02.29 00:00", "2021.13.01 00:00", "1600.12.31 23:59", "2021-01-01 00:00",
                            "2021.01.01 24:00", "2021.01.01 00:0x"}) {
        FileTableEntry entry;
        entry.setCreatedText("2020.01.01 00:00");
        EXPECT_FALSE(entry.setCreatedText(bad)) << bad;
        char text[16];
        entry.createdText(text);
        EXPECT_EQ(std::string(text, 16), std::string(16, '\0')) << bad;
    }
}

// Names are kept in blocks: many names spread over several blocks each come back whole, cut at
// 63 bytes or at a zero byte as the work file holds them, and the entries keep them when the
// table is copied or its entries moved.
TEST(FileTableTest, NamesStayWithTheirEntries) {
    FileTable table;
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < 5'000; ++i) {
        std::string name = "file" + std::to_string(i) + std::string(i % 70, 'x');
        FileTableEntry entry;
        entry.ownId = i;
        table.add(entry, name);
        names.push_back(name.substr(0, kEntryNameBytes));
    }
    EXPECT_GT(table.memoryBytes(), std::size_t{5'000} * sizeof(FileTableEntry) + (1u << 16));  // several blocks
    const FileTable copy = table;
    std::reverse(table.entries().begin(), table.entries().end());
    for (std::uint32_t i = 0; i < 5'000; ++i) {
        EXPECT_EQ(copy.name(i), names[i]);
        EXPECT_EQ(table.name(4'999 - i), names[i]);
    }
    table.add(FileTableEntry{}, std::string_view("cut\0here", 8));
    EXPECT_EQ(table.name(table.size() - 1), "cut");
}

TEST(WorkFileTest, EntriesFollowEachOtherWithoutHeader) {
    testsupport::TempFolder folder;
    const auto path = folder.path() / kWorkFileName;
    FileTableEntry first = sampleEntry();
    FileTableEntry second = sampleEntry();
    second.ownId = 77;
    second.folderFlag = kFolderFlag;
    {
        WorkFileWriter writer;
        ASSERT_TRUE(writer.open(path));
        writer.append(first, kSampleName);
        writer.append(second, "second");
        EXPECT_EQ(writer.entryCount(), 2u);
        EXPECT_TRUE(writer.close());
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(raw.size(), 256u);
    const EntryBytes firstBytes = encodeEntry(first, kSampleName);
    EXPECT_TRUE(std::equal(firstBytes.begin(), firstBytes.end(), raw.begin()));

    FileTable entries;
    ASSERT_TRUE(readWorkFile(path, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.name(0), kSampleName);
    EXPECT_EQ(entries.name(1), "second");
    EXPECT_EQ(entries[1].ownId, 77u);
    EXPECT_TRUE(entries[1].isFolder());

    // A file that cannot be created is reported, as is reading a missing one.
    WorkFileWriter writer;
    EXPECT_FALSE(writer.open(folder.path() / "no-such-folder" / kWorkFileName));
    writer.append(first, kSampleName);
    EXPECT_FALSE(writer.close());
    EXPECT_FALSE(readWorkFile(folder.path() / "absent.tmp", entries));
}

}  // namespace
}  // namespace quenzar::recovery
