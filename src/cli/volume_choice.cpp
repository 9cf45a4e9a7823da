#include "cli/volume_choice.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_texts.h"
#include "cli/number_arguments.h"
#include "cli/terminal.h"
#include "ntfs/virtual_disk.h"

namespace quenzar::cli {

namespace {

// Models the virtual disk as the three dialogs and "RUN RECONSTRUCTION" do; nothing when the
// known sector leads to no NTFS volume whose $MFT can be read.
std::optional<recovery::VirtualDiskVolume> modelVirtualDisk(platform::DiskSystem& disks,
                                                            disk::InventoryState& inventory, char diskNumber,
                                                            const VirtualDiskStart& start, text::Language language,
                                                            const std::string& who) {
    const disk::PhysicalDiskInfo& info = inventory.disk(diskNumber);
    if (!info.isPresent() || info.totalSectors == 0) {
        printIn(stderr, language, texts::kDiskUnreadable, who.c_str(), diskNumber);
        return std::nullopt;
    }
    ntfs::NtfsVolumeParams params;
    ntfs::chooseDisk(params, diskNumber, info);
    const ntfs::SectorReader read = ntfs::diskSectorReader(disks, inventory.masks, diskNumber);
    const std::string lbaText = std::to_string(start.lba);
    std::uint64_t storedRecordLba = 0;
    const ntfs::VirtualDiskOutcome outcome =
        ntfs::computeFromInput(start.dialog, params, storedRecordLba, lbaText, read, language);
    if (!outcome.buttons.run) {
        printIn(stderr, language, texts::kNoNtfsThere, who.c_str(), terminalText(outcome.resultText).c_str());
        return std::nullopt;
    }
    recovery::VirtualDiskVolume volume;
    const ntfs::ReconstructionStart started = ntfs::startReconstruction(params, volume.runTable, read);
    if (!started.ready) {
        printIn(stderr, language, texts::kMftRecordZeroBroken, who.c_str(), started.integrityCode);
        return std::nullopt;
    }
    volume.diskNumber = diskNumber;
    volume.bootLba = params.bootLba;
    volume.sectorsPerCluster = params.sectorsPerCluster;
    volume.sectorBytes = params.bytesPerSector;
    volume.recordBytes = params.recordBytes;
    return volume;
}

// What LBA 0 of a disk that shows no partition holds, for the message that says why no volume
// was found there.
enum class FirstSector { Unread, TooShort, Text, Empty, NoTable, Other };

FirstSector firstSectorOf(platform::DiskSystem& disks, char diskNumber, std::uint64_t& byteSize) {
    const std::unique_ptr<platform::SectorDevice> device = disks.openDisk(diskNumber, platform::AccessMode::ReadOnly);
    if (device == nullptr) return FirstSector::Unread;
    byteSize = device->byteSize();
    std::vector<std::uint8_t> bytes(512, 0);
    const platform::TransferResult read = device->readAt(0, bytes);
    if (read.byteCount < bytes.size()) return byteSize != 0 && byteSize < bytes.size() ? FirstSector::TooShort : FirstSector::Unread;
    bool zeros = true, text = true;
    for (const std::uint8_t byte : bytes) {
        zeros = zeros && byte == 0;
        // Letters of any 8-bit or UTF-8 text, its blanks, tabs and line ends; no control byte.
        text = text && (byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r') && byte != 0x7F;
    }
    if (zeros) return FirstSector::Empty;
    if (text) return FirstSector::Text;
    return bytes[510] == 0x55 && bytes[511] == 0xAA ? FirstSector::Other : FirstSector::NoTable;
}

// Says on standard error what the image holds where no NTFS volume of the asked number is: how
// many NTFS volumes it has, the partitions of other file systems, or what its first sector shows
// (text, zeros, no partition table), with the scan that finds volumes whose table is gone. False
// when the file is no disk image at all (text, shorter than a sector): nothing more is to be said.
bool printWhatIsThere(platform::DiskSystem& disks, const disk::InventoryState& inventory, const std::string& who,
                      const std::string& target, text::Language language) {
    const disk::PhysicalDiskInfo& info = inventory.disk('0');
    const std::string name = terminalSafe(target);
    int ntfsVolumes = 0;
    std::string others;
    for (int i = 0; i < info.partitionCount(); ++i) {
        const disk::PartitionEntry& partition = info.partitions[static_cast<std::size_t>(i)];
        const std::string tag(partition.fileSystemTag.begin(), partition.fileSystemTag.end());
        if (tag == "NTFS") {
            ++ntfsVolumes;
            continue;
        }
        const bool fat32 = tag == "FAT3" || tag == "T-32", fat16 = tag == "FAT1" || tag == "T-16";
        char item[160];
        const auto lba = static_cast<unsigned long long>(partition.firstSector());
        if (fat32 || fat16) {
            std::snprintf(item, sizeof item, textIn(language, texts::kFatAtLba).c_str(), fat32 ? "FAT-32" : "FAT-16", lba);
        } else {
            std::snprintf(item, sizeof item, textIn(language, texts::kOtherAtLba).c_str(), lba);
        }
        others += (others.empty() ? "" : ", ") + std::string(item);
    }
    if (ntfsVolumes != 0) {
        printIn(stderr, language, texts::kNtfsVolumeCount, who.c_str(), name.c_str(), ntfsVolumes, ntfsVolumes);
        return true;
    }
    if (!others.empty()) {
        printIn(stderr, language, texts::kFoundInstead, who.c_str(), name.c_str(), others.c_str());
        return true;
    }
    std::string quoted = "'";  // appended: GCC 12 at -O3 takes "'" + std::string for an overlap
    quoted += name;
    quoted += '\'';
    std::uint64_t byteSize = 0;
    switch (firstSectorOf(disks, '0', byteSize)) {
        case FirstSector::Unread: return true;  // the unreadable sectors are named apart
        case FirstSector::TooShort:
            printIn(stderr, language, texts::kTooShortForDisk, who.c_str(), name.c_str(),
                    static_cast<unsigned long long>(byteSize));
            return false;
        case FirstSector::Text: printIn(stderr, language, texts::kTextNotDisk, who.c_str(), name.c_str()); return false;
        case FirstSector::Empty:
            printIn(stderr, language, texts::kFirstSectorEmpty, who.c_str(), name.c_str(), quoted.c_str());
            return true;
        case FirstSector::NoTable:
        case FirstSector::Other:
            printIn(stderr, language, texts::kNoPartitionTable, who.c_str(), name.c_str(), quoted.c_str());
            return true;
    }
    return true;
}

}  // namespace

void printUnreadableSectors(const disk::InventoryState& inventory, const std::string& who, const std::string& scanTarget,
                            text::Language language) {
    for (const disk::PhysicalDiskInfo& disk : inventory.disks) {
        if (!disk.isPresent() || disk.unreadableSectors.empty()) continue;
        std::string lbas;
        for (const std::uint64_t lba : disk.unreadableSectors) lbas += (lbas.empty() ? "" : ", ") + std::to_string(lba);
        const std::string target = scanTarget.empty() ? std::string(1, disk.diskNumber) : scanTarget;
        printIn(stderr, language, texts::kSectorsUnreadable, who.c_str(), disk.diskNumber, lbas.c_str(),
                terminalSafe(target).c_str());
    }
}

char letterOfVolume(const disk::InventoryState& inventory, int volumeNumber) {
    int seen = 0;
    for (int i = 0; i < disk::kDriveLetterCount; ++i) {
        const disk::LogicalDriveInfo& drive = inventory.drives[static_cast<std::size_t>(i)];
        if (drive.diskNumber == 0 && drive.fileSystem() == disk::FileSystem::Ntfs &&
            ++seen == volumeNumber) {
            return static_cast<char>(disk::kFirstDriveLetter + i);
        }
    }
    return 0;
}

char ChosenVolume::diskNumber() const {
    if (virtualVolume) return virtualVolume->diskNumber;
    return static_cast<char>('0' + inventory.drive(letter).diskNumber);
}

bool ChosenVolume::refusesFolder(const std::filesystem::path& folder, std::string_view command,
                                 text::Language language) const {
    const std::optional<char> wholeDisk = virtualVolume ? std::optional<char>(virtualVolume->diskNumber) : std::nullopt;
    return refuseFolderOnSource(disks(), letter, wholeDisk, folder, command, language);
}

recovery::AnalysisResult ChosenVolume::analyse(recovery::AnalysisContext& context) const {
    return virtualVolume ? recovery::runAnalysis(disks(), inventory.masks, *virtualVolume, context)
                         : recovery::runAnalysis(disks(), inventory, letter, context);
}

bool chooseVolume(platform::DiskSystem& disks, const std::string& target, const SharedOptions& options,
                  std::string_view command, ChosenVolume& volume) {
    const std::string who = "salvage " + std::string(command);
    const std::optional<VirtualDiskStart>& virtualStart = options.virtualStart;
    std::optional<VolumeSource> source =
        openVolumeSource(disks, target, virtualStart.has_value(), command, options.language);
    if (!source) return false;
    volume.source = std::move(*source);
    volume.inventory.language = options.language;
    disk::BuildDiskInventory(volume.inventory, volume.disks());
    if (virtualStart) {
        // An image is disk 0 of its own inventory.
        const char diskNumber = parseDiskNumber(target).value_or('0');
        volume.virtualVolume =
            modelVirtualDisk(volume.disks(), volume.inventory, diskNumber, *virtualStart, options.language, who);
        if (!volume.virtualVolume) return false;
        volume.letter = 'V';
        return true;
    }
    volume.letter = volume.source.letter(volume.inventory, options.volumeNumber);
    if (volume.letter == 0) {
        printIn(stderr, options.language, texts::kNoVolumeNumber, who.c_str(), terminalSafe(target).c_str(),
                options.volumeNumber);
        if (volume.source.image && !printWhatIsThere(volume.disks(), volume.inventory, who, target, options.language)) {
            return false;
        }
        std::string quoted = "'";  // appended: GCC 12 at -O3 takes "'" + std::string for an overlap
        quoted += terminalSafe(target);
        quoted += '\'';
        printUnreadableSectors(volume.inventory, who, quoted, options.language);
        return false;
    }
    return true;
}

}  // namespace quenzar::cli
