// salvage hide / unhide: hiding a disk from Windows and giving it back, with an explicit --yes.
// The only commands of the program that write to a disk, and only to its LBA 0 to 3 and 58 to 61.
#include <cstdio>

#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/number_arguments.h"
#include "cli/shared_options.h"
#include "cli/terminal.h"
#include "cli/usage_errors.h"
#include "disk/hide_disk.h"
#include "disk/inventory.h"

namespace quenzar::cli {
namespace {

using text::TextPair;

constexpr TextPair kHideUsage{"вызов: salvage %s DISK --yes [--lang ru|en]   (DISK - от 0 до 7)\n",
                              "usage: salvage %s DISK --yes [--lang ru|en]   (DISK is 0 to 7)\n"};
constexpr TextPair kCanHide{
    "salvage hide: диск %c можно скрыть: его LBA 0-3 будут сохранены в LBA 58-61 и заменены "
    "меткой, которую Windows не подключает.\n"
    "Ничего не записано; чтобы скрыть диск, добавьте --yes.\n",
    "salvage hide: disk %c can be hidden: its LBA 0 to 3 would be saved at LBA 58 to 61 "
    "and replaced by a mark that Windows does not mount.\n"
    "Nothing was written; add --yes to hide it.\n"};
constexpr TextPair kCanRestore{
    "salvage unhide: диск %c можно вернуть: сохраненные LBA 58-61 будут записаны обратно в LBA 0-3.\n"
    "Ничего не записано; чтобы вернуть диск, добавьте --yes.\n",
    "salvage unhide: disk %c can be restored: the saved LBA 58 to 61 would be written "
    "back to LBA 0 to 3.\nNothing was written; add --yes to restore it.\n"};
constexpr TextPair kNotChanged{"salvage %s: диск %c: %s\n", "salvage %s: disk %c: %s\n"};
constexpr TextPair kHidden{
    "Диск %c скрыт: его LBA 0-3 сохранены в LBA 58-61. Windows увидит изменение после перезагрузки.\n",
    "Disk %c is hidden: its LBA 0 to 3 are saved at LBA 58 to 61. Windows sees the change after a restart.\n"};
constexpr TextPair kRestored{
    "Диск %c возвращен: в LBA 0-3 снова сохраненная копия. Windows увидит изменение после перезагрузки.\n",
    "Disk %c is restored: LBA 0 to 3 hold the saved copy again. Windows sees the change after a restart.\n"};

TextPair outcomeText(disk::DiskWriteOutcome outcome) {
    switch (outcome) {
        case disk::DiskWriteOutcome::Done: return {"выполнено", "done"};
        case disk::DiskWriteOutcome::Refused: return {"отказано", "refused"};
        case disk::DiskWriteOutcome::CannotOpen:
            return {"диск не открывается для записи; ничего не записано",
                    "the disk cannot be opened for writing; nothing was written"};
        case disk::DiskWriteOutcome::SavedCopyFailed:
            return {"копия в LBA 58-61 при обратном чтении не совпала с записанной; LBA 0-3 не изменены",
                    "the copy at LBA 58 to 61 did not read back as written; LBA 0 to 3 were left unchanged"};
        case disk::DiskWriteOutcome::HeadWriteFailed:
            return {"LBA 0-3 при обратном чтении не совпали с записанными", "LBA 0 to 3 did not read back as written"};
    }
    return {"", ""};
}

int runDiskChange(platform::DiskSystem& disks, const Arguments& args, bool hide) {
    const char* name = hide ? "hide" : "unhide";
    std::optional<char> diskNumber;
    bool confirmed = false;
    // The language of the reasons a disk is refused for.
    const text::Language language = languageOfArguments(args);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--yes") {
            confirmed = true;
        } else if (arg == "--help" || arg == "-h") {
            printIn(stdout, language, kHideUsage, name);
            return kExitDone;
        } else if (arg == "--lang") {
            if (i + 1 >= args.size() || !parseLanguage(args[i + 1])) {
                return usageError(name, i + 1 >= args.size() ? missingValueProblem(arg, language)
                                                             : badValueProblem(arg, args[i + 1], language),
                                  language);
            }
            ++i;
        } else if (!diskNumber && !arg.empty() && arg[0] != '-') {
            diskNumber = parseDiskNumber(arg);
            if (!diskNumber) return usageError(name, badValueProblem("DISK", arg, language), language);
        } else {
            return usageError(name, argumentProblem(args, i, {"--yes", "--lang", "--help"}, language), language);
        }
    }
    if (!diskNumber) return usageError(name, missingArgumentProblem("DISK", language), language);

    disk::InventoryState state;
    disk::BuildDiskInventory(state, disks);
    const disk::HideCheck check =
        hide ? disk::CanHideDisk(state, disks, *diskNumber,
                                 disk::findHideExclusions(state, disks, platform::protectedFolders()))
             : disk::CanRestoreDisk(state, disks, *diskNumber);
    if (check != disk::HideCheck::Eligible) {
        printIn(stderr, language, hide ? texts::kCannotHide : texts::kCannotRestore, *diskNumber,
                textIn(language, disk::hideCheckReason(check)).c_str());
        return kExitFailed;
    }
    if (!confirmed) {
        printIn(stderr, language, hide ? kCanHide : kCanRestore, *diskNumber);
        return kExitUsage;
    }

    const disk::DiskWriteResult result =
        hide ? disk::HideDisk(state, disks, *diskNumber) : disk::RestoreDisk(state, disks, *diskNumber);
    if (result.outcome == disk::DiskWriteOutcome::Refused) {
        printIn(stderr, language, texts::kRefused, name, *diskNumber,
                textIn(language, disk::hideCheckReason(result.check)).c_str());
        return kExitFailed;
    }
    if (result.outcome != disk::DiskWriteOutcome::Done) {
        printIn(stderr, language, kNotChanged, name, *diskNumber, textIn(language, outcomeText(result.outcome)).c_str());
        return kExitFailed;
    }
    printIn(stdout, language, hide ? kHidden : kRestored, *diskNumber);
    return kExitDone;
}

}  // namespace

int runHide(platform::DiskSystem& disks, const Arguments& args) { return runDiskChange(disks, args, true); }
int runUnhide(platform::DiskSystem& disks, const Arguments& args) { return runDiskChange(disks, args, false); }

}  // namespace quenzar::cli
