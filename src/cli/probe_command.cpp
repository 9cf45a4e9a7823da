// salvage probe: what the disk layer sees on every disk, before any file system is looked at.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/shared_options.h"
#include "cli/usage_errors.h"
#include "cli/terminal.h"
#include "disk/sector_access.h"
#include "platform/little_endian.h"

namespace quenzar::cli {
namespace {

using platform::le32;
using text::Language;
using text::TextPair;

constexpr TextPair kProbeUsage{
    "вызов: salvage probe\n\nЧто видит дисковый уровень на каждом диске: его секторы и их размер (для образа -\n"
    "как этот размер определен), первый сектор и маску секторов.\n",
    "usage: salvage probe\n\nWhat the disk layer sees on every disk: its sectors and their size (for an image,\n"
    "how the size was decided), the first sector and the sector mask.\n"};
constexpr TextPair kDisksSeen{"Диски (%s):\n", "Disks seen through %s:\n"};
constexpr TextPair kDiskLine{"Диск %c  %s\n", "Disk %c  %s\n"};
constexpr TextPair kCannotOpen{"  не открывается для чтения\n", "  cannot be opened for reading\n"};
constexpr TextPair kSectorsLine{"  секторов %llu по %u байт (%llu байт)%s\n", "  %llu sectors of %u bytes (%llu bytes)%s\n"};
constexpr TextPair kFirstSectorUnreadable{"  LBA 0 не читается\n", "  LBA 0 cannot be read\n"};
constexpr TextPair kNoSignature{"  LBA 0: нет сигнатуры загрузочной записи (55AA)\n",
                                "  LBA 0: no boot record signature (55AA)\n"};
constexpr TextPair kNtfsAtZero{"  LBA 0: загрузочный сектор NTFS (весь диск - один том, таблицы разделов нет)\n",
                               "  LBA 0: NTFS boot sector (the disk is one volume, no partition table)\n"};
constexpr TextPair kBootRecord{"  LBA 0: загрузочная запись с сигнатурой 55AA; основные записи разделов:\n",
                               "  LBA 0: boot record with signature 55AA; primary entries:\n"};
constexpr TextPair kEntryLine{"    %d: тип %02Xh  начало LBA %u  секторов %u%s\n",
                              "    %d: type %02Xh  start LBA %u  sectors %u%s\n"};
constexpr TextPair kProtectiveEntry{"  (защитная запись GPT)", "  (GPT protective entry)"};
constexpr TextPair kNoEntries{"    нет\n", "    none\n"};
constexpr TextPair kMaskPresent{"  LBA 57: есть маска секторов (данные с LBA 63 и дальше при чтении демаскируются)\n",
                                "  LBA 57: sector mask present (data from LBA 63 on is unmasked when read)\n"};
constexpr TextPair kNoMask{"  LBA 57: маски секторов нет\n", "  LBA 57: no sector mask\n"};
constexpr TextPair kNoDisks{"Дисков нет.\n", "No disks.\n"};

// The disk systems name their source in English; the Russian names of those the program has.
// Any other source (a test's own) is shown as it names itself.
std::string sourceKindIn(Language language, const std::string& kind) {
    static constexpr TextPair kKinds[] = {{"образы дисков", "disk images"},
                                          {"блочные устройства Linux", "Linux block devices"},
                                          {"диски Windows", "Windows disks"}};
    for (const TextPair& known : kKinds) {
        if (known.english == kind) return textIn(language, known);
    }
    return terminalSafe(kind);
}

// Describes LBA 0 as a person would first look at it: a partition table, a volume boot sector,
// or nothing recognisable.
void describeFirstSector(const std::array<std::uint8_t, 512>& lba0, Language language) {
    if (lba0[510] != 0x55 || lba0[511] != 0xAA) {
        printIn(stdout, language, kNoSignature);
        return;
    }
    if (std::memcmp(lba0.data() + 3, "NTFS", 4) == 0) {
        printIn(stdout, language, kNtfsAtZero);
        return;
    }
    printIn(stdout, language, kBootRecord);
    bool anyEntry = false;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* entry = lba0.data() + 0x1BE + 16 * i;
        if (entry[4] == 0) continue;
        anyEntry = true;
        printIn(stdout, language, kEntryLine, i + 1, entry[4], le32(entry + 8), le32(entry + 12),
                entry[4] == 0xEE ? textIn(language, kProtectiveEntry).c_str() : "");
    }
    if (!anyEntry) printIn(stdout, language, kNoEntries);
}

// How the sector size of a disk was decided, after its sector count: the device's report, or for
// an image what it holds or the person's --sector-size.
std::string sectorSizeReason(const platform::DeviceIdentity& identity, Language language) {
    TextPair because;
    switch (identity.sectorSizeSource) {
        case platform::SectorSizeSource::Device:
            return textIn(language, {" (так сообщает устройство)", " (as the device reports)"});
        case platform::SectorSizeSource::Given: return " (--sector-size)";
        case platform::SectorSizeSource::GptHeader: because = {"заголовок GPT в байте %s", "GPT header at byte %s"}; break;
        case platform::SectorSizeSource::NtfsBootSector:
            because = {"так указано в загрузочном секторе NTFS в LBA 0", "the NTFS boot sector at LBA 0 says so"};
            break;
        case platform::SectorSizeSource::FatBootSector:
            because = {"так указано в загрузочном секторе FAT в LBA 0", "the FAT boot sector at LBA 0 says so"};
            break;
        case platform::SectorSizeSource::PartitionTable:
            because = {"в них считаются записи таблицы разделов", "the partition table's entries count in them"};
            break;
        case platform::SectorSizeSource::Default:
            because = {"в образе нет указаний на другой размер", "nothing in the image tells otherwise"};
            break;
    }
    if (because.english.empty()) return "";
    // The texts are code page 1251 until the whole reason is put together.
    const std::string size = std::to_string(identity.bytesPerSector);
    const auto withSize = [&size](std::string_view format) {
        std::string filled(format);
        if (const std::size_t at = filled.find("%s"); at != std::string::npos) filled.replace(at, 2, size);
        return filled;
    };
    constexpr TextPair kSized{" (секторы по %s байт: ", " (%s-byte sectors: "};
    std::string reason = withSize(kSized.in(language));
    reason += withSize(because.in(language));
    reason += ')';
    return terminalText(reason);
}

}  // namespace

int runProbe(platform::DiskSystem& disks, const Arguments& args) {
    const Language language = languageOfArguments(args);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            printIn(stdout, language, kProbeUsage);
            return kExitDone;
        }
        // The language may come from before the command word, as main passes it on.
        if (args[i] == "--lang" && i + 1 < args.size() && parseLanguage(args[i + 1])) {
            ++i;
            continue;
        }
        return usageError("probe", argumentProblem(args, i, {"--lang", "--help"}, language), language);
    }
    disk::SectorMaskTable masks;
    printIn(stdout, language, kDisksSeen, sourceKindIn(language, disks.sourceKind()).c_str());
    int diskCount = 0;
    for (char diskNumber = '0'; diskNumber < '0' + platform::kMaxDisks; ++diskNumber) {
        const std::string path = disks.diskPath(diskNumber);
        if (path.empty()) continue;
        ++diskCount;
        printIn(stdout, language, kDiskLine, diskNumber, terminalSafe(path).c_str());
        const auto device = disks.openDisk(diskNumber, platform::AccessMode::ReadOnly);
        if (!device) {
            printIn(stdout, language, kCannotOpen);
            continue;
        }
        const std::uint64_t byteCount = device->byteSize();
        // Sectors of the disk's own size: every LBA below and in the other commands counts them.
        const platform::DeviceIdentity identity = disks.identify(diskNumber);
        const std::uint32_t sectorBytes = identity.bytesPerSector != 0 ? identity.bytesPerSector : 512;
        printIn(stdout, language, kSectorsLine, static_cast<unsigned long long>(byteCount / sectorBytes), sectorBytes,
                static_cast<unsigned long long>(byteCount),
                identity.bytesPerSector != 0 ? sectorSizeReason(identity, language).c_str() : "");

        std::array<std::uint8_t, 512> lba0{};
        if (disk::readDiskBytes(disks, masks, diskNumber, 0, lba0) < lba0.size()) {
            printIn(stdout, language, kFirstSectorUnreadable);
            continue;
        }
        describeFirstSector(lba0, language);
        if (disk::loadSectorMask(disks, masks, diskNumber)) {
            printIn(stdout, language, kMaskPresent);
        } else {
            printIn(stdout, language, kNoMask);
        }
    }
    if (diskCount == 0) {
        printIn(stdout, language, kNoDisks);
        return kExitFailed;
    }
    return kExitDone;
}

}  // namespace quenzar::cli
