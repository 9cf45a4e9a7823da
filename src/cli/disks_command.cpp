// salvage disks: the inventory screen of the disks, in English or Russian, for a terminal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/shared_options.h"
#include "cli/usage_errors.h"
#include "cli/terminal.h"
#include "cli/volume_choice.h"
#include "disk/inventory.h"
#include "disk/inventory_screen.h"
#include "disk/sector_access.h"
#include "platform/code_page_1251.h"

namespace quenzar::cli {
namespace {

constexpr text::TextPair kDisksUsage{
    "вызов: salvage disks [--lang ru|en]\n\nЭкран дисков: диски, их разделы и буквы дисков.\n",
    "usage: salvage disks [--lang ru|en]\n\nThe inventory screen: the disks, their partitions and drive letters.\n"};
constexpr text::TextPair kNoDiskAnswered{
    "salvage disks: не ответил ни один диск (%s); образ диска задается параметром --image ПУТЬ\n",
    "salvage disks: no disk answered (%s); a disk image is given with --image PATH\n"};

}  // namespace

int runDisks(platform::DiskSystem& disks, const Arguments& args) {
    SharedOptions options;
    options.language = languageOfArguments(args);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            printIn(stdout, options.language, kDisksUsage);
            return kExitDone;
        }
        const OptionRead read = readSharedOption(args, i, options, {});
        if (read == OptionRead::Refused) return usageError("disks", sharedOptionProblem(args, i, options.language), options.language);
        if (read == OptionRead::NotShared) {
            return usageError("disks", argumentProblem(args, i, {"--lang", "--help"}, options.language), options.language);
        }
    }
    const text::Language language = options.language;

    disk::InventoryState state;
    state.language = language;
    disk::BuildDiskInventory(state, disks);
    // A screen of empty disk lines tells nothing: with no disk the command says so instead.
    bool present = false;
    for (const disk::PhysicalDiskInfo& info : state.disks) present = present || info.isPresent();
    if (!present) {
        printIn(stderr, language, kNoDiskAnswered, disks.sourceKind().c_str());
        return kExitFailed;
    }

    // The models and serial numbers on the screen come from the disks themselves.
    std::fputs(terminalSafe(terminalText(disk::inventoryScreenText(state, language)), LineBreaks::Kept).c_str(), stdout);
    std::fputs(terminalText(disk::pastDiskEndNotes(state, language)).c_str(), stdout);
    // The screen's LBAs and capacities count each disk's own sectors; a disk whose sectors are not
    // the usual 512 bytes says so, so that its LBAs are not taken for 512-byte ones.
    for (const disk::PhysicalDiskInfo& info : state.disks) {
        if (info.isPresent() && info.bytesPerSector != 0 && info.bytesPerSector != disk::kSystemSectorSize) {
            printIn(stdout, language, texts::kDiskSectorSizeNote, info.diskNumber, info.bytesPerSector);
        }
    }

    // A disk whose partition table or boot sectors could not be read is no success: say which
    // sectors, and how its volumes can be found.
    printUnreadableSectors(state, "salvage disks", "", language);
    bool unreadable = false;
    for (const disk::PhysicalDiskInfo& info : state.disks) {
        unreadable = unreadable || (info.isPresent() && !info.unreadableSectors.empty());
    }
    return unreadable ? kExitFailed : kExitDone;
}

}  // namespace quenzar::cli
