// What salvage says where it finds no NTFS volume to work on: what the image holds instead (how
// many NTFS volumes, a FAT volume, an empty first sector, no partition table, text) and, where the
// table is gone, the scan that finds volumes without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/fixture_manifest.h"
#include "support/temp_folder.h"

namespace quenzar::cli {
namespace {

namespace ts = quenzar::testsupport;

// Overwrites `count` bytes at `offset` of a file with `byte`.
void overwrite(const std::string& file, std::streamoff offset, std::size_t count, char byte) {
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(offset);
    const std::string bytes(count, byte);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(NoVolumeMessages, SayWhatIsThereInstead) {
    const ts::Manifest manifest = ts::Manifest::loadFromDir(ts::fixtureDir());
    const ts::ImageFacts& mbr = manifest.image("mbr.img");
    const ts::TempFolder folder;
    const std::string copy = folder.file("disk.img");

    struct Case {
        const char* name;
        void (*prepare)(const std::string& file);
        const char* volume;
        std::string says;
    };
    const Case cases[] = {
        {"two NTFS volumes", [](const std::string&) {}, "5", "disk.img: it holds 2 NTFS volume(s) (--volume 1 to 2)\n"},
        // The NTFS primary (slot 1) and the extended partition (slot 3) gone: a FAT-32 volume is left.
        {"FAT only",
         [](const std::string& file) {
             overwrite(file, 446, 16, 0);
             overwrite(file, 446 + 32, 16, 0);
         },
         "1", "disk.img: instead of NTFS it holds: a FAT-32 volume at LBA " + std::to_string(mbr.partition(1)->startLba) + "\n"},
        {"empty first sector", [](const std::string& file) { overwrite(file, 0, 512, 0); }, "1",
         "disk.img: LBA 0 is empty (all zeros), there is no partition table; salvage scan '" + copy +
             "' finds NTFS volumes without it\n"},
        {"no partition table", [](const std::string& file) { overwrite(file, 0, 512, '\x01'); }, "1",
         "disk.img: LBA 0 holds neither a partition table nor an NTFS or FAT boot sector; salvage scan '" + copy +
             "' finds NTFS volumes without them\n"},
        {"text", [](const std::string& file) { overwrite(file, 0, 4096, 'a'); }, "1",
         "disk.img: this is a text file, not a disk image\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::copy_file(mbr.path(ts::fixtureDir()), copy, std::filesystem::copy_options::overwrite_existing);
        c.prepare(copy);
        int exitCode = -1;
        const std::string out = ts::runCommand(std::string("'") + QUENZAR_SALVAGE_EXE + "' analyze '" + copy +
                                                   "' --volume " + c.volume + " --lang en 2>&1 >/dev/null",
                                               &exitCode);
        EXPECT_EQ(exitCode, 1);
        EXPECT_NE(out.find("salvage analyze: " + copy + ": no NTFS volume number " + c.volume + "\n"), std::string::npos)
            << out;
        EXPECT_NE(out.find("salvage analyze: " + (c.says.rfind("disk.img", 0) == 0 ? copy + c.says.substr(8) : c.says)),
                  std::string::npos)
            << out;
    }
}

}  // namespace
}  // namespace quenzar::cli
