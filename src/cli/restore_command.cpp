// salvage restore: analyses an NTFS volume as salvage analyze does (every file, in use and
// deleted), marks the files chosen by path, folder, name pattern, record number, state, size and
// time, and restores every chosen file whole into a target folder (--test: the desktop program's
// test restore), with a manifest of what was written beside them. The source is only read, and
// nothing already in the target is replaced.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/progress.h"
#include "cli/shared_options.h"
#include "cli/terminal.h"
#include "cli/usage_errors.h"
#include "cli/volume_choice.h"
#include "disk/inventory.h"
#include "disk/sector_access.h"
#include "disk/sector_mask.h"
#include "platform/code_page_1251.h"
#include "recovery/analysis.h"
#include "recovery/directory_tree.h"
#include "recovery/restore.h"
#include "recovery/restore_choice.h"
#include "recovery/restore_manifest.h"
#include "recovery/safe_names.h"

namespace quenzar::cli {
namespace {

using text::TextPair;

constexpr TextPair kRestoreFinished{"Восстановление завершено, файлы в папке %s\n",
                                    "Restore finished; the files are in %s\n"};
constexpr TextPair kRestoreFinishedWithErrors{"Восстановление завершено с ошибками, файлы в папке %s\n",
                                              "Restore finished with errors; the files are in %s\n"};

constexpr text::TextPair kRestoreUsage{
    "вызов: salvage restore (LETTER | IMAGE) --to FOLDER CHOICE... [LIMIT...] [параметры]\n"
    "       salvage restore (DISK | IMAGE) (--boot LBA | --mft LBA | --record LBA) --to FOLDER CHOICE... [параметры]\n"
    "\n"
    "Анализирует том NTFS (все файлы, существующие и удаленные), затем копирует каждый выбранный\n"
    "файл целиком в FOLDER, повторяя путь его папок: Razd0/Docs/a.doc для a.doc из папки \"Docs\"\n"
    "корневой папки, \"Lost folder  N\"/a.doc для файла, чьей папки больше нет. Источник только\n"
    "читается. В стандартный вывод идут записанные файлы, по одному в строке, относительно FOLDER;\n"
    "все остальное - в стандартный поток ошибок.\n"
    "\n"
    "LETTER - буква логического диска из перечня (см. salvage disks), например D или D:.\n"
    "IMAGE - образ диска или путь к устройству; его тома NTFS берутся по порядку (--volume).\n"
    "С --boot, --mft или --record LBA том - виртуальный диск на диске DISK (0..7) или в IMAGE: том\n"
    "NTFS, который не описан ни в одной таблице разделов, построенный по его загрузочному сектору,\n"
    "по $MFT или по любой записи FILE первого фрагмента $MFT (как в salvage vdisk). Тогда FOLDER\n"
    "не должна лежать нигде на этом диске.\n"
    "\n"
    "выбор (хотя бы один; файл, выбранный любым из них, выбран):\n"
    "  --all               все файлы\n"
    "  --deleted           все удаленные файлы\n"
    "  --path PATH         файл по пути PATH от корня тома, в настоящих именах (UTF-8), через \"/\"\n"
    "                      или \"\\\": Documents/readme.txt (без учета регистра)\n"
    "  --folder PATH       все файлы папки PATH и вложенных в нее папок\n"
    "  --pattern NAME      все файлы, чье имя подходит под NAME, где * - любой текст, а ? - один\n"
    "                      символ, например '*.doc' (без учета регистра)\n"
    "  --record-number N[-SEQ]\n"
    "                      файл записи N таблицы MFT (как ее дают salvage analyze --json и fls);\n"
    "                      с -SEQ - только пока порядковый номер записи равен SEQ\n"
    "Каждый из них можно задать несколько раз.\n"
    "\n"
    "ограничения (сужают выбор; файл должен пройти каждое заданное):\n"
    "  --min-size BYTES    файлы не меньше BYTES байт (K, M, G: умножить на 1024, 1024^2, 1024^3)\n"
    "  --max-size BYTES    файлы не больше BYTES байт\n"
    "  --modified-after TIME   файлы, измененные в момент TIME или позже ($STANDARD_INFORMATION)\n"
    "  --modified-before TIME  файлы, измененные раньше TIME\n"
    "                      TIME - всемирное время (UTC): 2024-03-01 (полночь) или 2024-03-01T12:00:00\n"
    "\n"
    "параметры:\n"
    "  --to FOLDER         куда записываются файлы (создается, если ее нет); она не должна лежать\n"
    "                      на анализируемом томе, а для IMAGE или устройства - нигде на этом диске:\n"
    "                      ни на его разделе, ни на диске, где лежит образ, ни на петлевом\n"
    "                      устройстве или точке монтирования из образа (папка рядом с образом годится)\n"
    "  --full              каждый выбранный файл целиком (по умолчанию): все его фрагменты до\n"
    "                      настоящего размера, данные внутри записи, сжатые файлы распакованы,\n"
    "                      разреженные части - пропусками, пустые файлы - пустыми файлами\n"
    "  --test              вместо этого пробное извлечение, как в программе для Windows: пишутся\n"
    "                      только файлы от 1 до 64 512 байт, лежащие одним фрагментом\n"
    "  --streams           еще и каждый именованный поток файла - отдельным файлом рядом с ним\n"
    "                      (a.doc:extra -> a.doc_extra); не вместе с --test\n"
    "  --dry-run           вывести файлы, как они были бы записаны, по одному в строке, и ничего не\n"
    "                      записывать, даже FOLDER\n"
    "  --volume N          N-й том NTFS в IMAGE (1 - первый, по умолчанию)\n"
    "  --work-dir DIR      принимается ради старых сценариев и не используется: командная строка\n"
    "                      держит таблицу файлов в памяти и рабочего файла не пишет\n"
    "  --retries N         сколько еще раз читать сектор, который не читается, прежде чем считать\n"
    "                      его плохим (от 0 до 99, по умолчанию 1); плохой сектор больше не\n"
    "                      читается, а длинная плохая область перепрыгивается и дочитывается с обоих\n"
    "                      концов\n"
    "  --lang ru|en        язык сообщений\n"
    "\n"
    "Выбираются только файлы, которые дерево анализа показывает в своих папках (не собственные\n"
    "файлы файловой системы). Восстановленные файлы сохраняют время изменения и доступа из\n"
    "$STANDARD_INFORMATION (в Windows и время создания). Имена сохраняются целиком, насколько\n"
    "позволяет место записи (255 байт UTF-8 в Linux, 255 символов UTF-16 в Windows); более длинное\n"
    "имя сокращается в середине, сохраняя конец и расширение. Имена, которые вывели бы за FOLDER,\n"
    "делаются безопасными.\n"
    "\n"
    "Ничего в FOLDER не заменяется: файл, чье имя занято (файлом прежнего восстановления или\n"
    "тезкой из этого), пишется рядом как \"name (2).ext\", \"name (3).ext\" ..., и об этом\n"
    "говорится в стандартном потоке ошибок. FOLDER/QuenzarSalvage-restored.csv (UTF-8, строка\n"
    "заголовка, кавычки по RFC 4180; \"QuenzarSalvage-restored (2).csv\" ... после прежнего) содержит\n"
    "строку на каждый выбранный файл и записанный поток: \"path_written\" (относительно FOLDER),\n"
    "\"path_on_volume\", \"record\", \"sequence\", \"size\", \"md5\" и \"sha256\" записанных байтов,\n"
    "\"deleted\", \"intact\" (целиком, N нечитаемых секторов заполнены нулями, сжатые данные\n"
    "повреждены с байта X, не записан) и \"state\" (восстановлен; не записан: причина; переименован\n"
    "в NAME, исходное имя NAME).\n"
    "\n"
    "Чтение, которое не удалось, повторяется меньшими частями, вплоть до отдельных секторов: файл\n"
    "сохраняет каждый сектор, который читается, с нулями вместо остальных. Файл, чьи фрагменты\n"
    "выходят за том или перекрываются, не записывается. Такие файлы перечисляются в\n"
    "FOLDER/QuenzarSalvage-damaged.txt и называются в стандартном потоке ошибок. Там же с причиной\n"
    "называется каждый выбранный файл, который не записан. Код завершения 1, когда выбранный файл\n"
    "не записан или восстановлен не целиком, или записи MFT не прочитались.\n",
    "usage: salvage restore (LETTER | IMAGE) --to FOLDER CHOICE... [LIMIT...] [options]\n"
    "       salvage restore (DISK | IMAGE) (--boot LBA | --mft LBA | --record LBA) --to FOLDER CHOICE... [options]\n"
    "\n"
    "Analyses the NTFS volume (every file, in use and deleted), then copies every chosen file whole\n"
    "into FOLDER under a copy of its folder path: Razd0/Docs/a.doc for a.doc in folder Docs of the\n"
    "root folder, \"Lost folder  N\"/a.doc for a file whose folder no longer exists. The source is\n"
    "only read. Standard output lists the files written, one per line, relative to FOLDER;\n"
    "everything else goes to standard error.\n"
    "\n"
    "LETTER is a drive letter of the inventory (see salvage disks), for example D or D:.\n"
    "IMAGE is a disk image or a device path; its NTFS volumes are taken in order (--volume).\n"
    "With --boot, --mft or --record LBA the volume is a virtual disk on DISK (0..7) or on IMAGE: an\n"
    "NTFS volume no partition table describes, modelled from its boot sector, its $MFT or any FILE\n"
    "record of the $MFT's first fragment (as salvage vdisk does). Then FOLDER may lie nowhere on\n"
    "that disk.\n"
    "\n"
    "choice (at least one; a file chosen by any of them is chosen):\n"
    "  --all               every file\n"
    "  --deleted           every deleted file\n"
    "  --path PATH         the file at PATH below the volume's root, in its real names (UTF-8), \"/\"\n"
    "                      or \"\\\" between them: Documents/readme.txt (without regard to case)\n"
    "  --folder PATH       every file in the folder PATH and in the folders below it\n"
    "  --pattern NAME      every file whose name matches NAME, where * stands for any text and ?\n"
    "                      for one character, for example '*.doc' (without regard to case)\n"
    "  --record-number N[-SEQ]\n"
    "                      the file of MFT record N (as salvage analyze --json and fls give it);\n"
    "                      with -SEQ only while the record's sequence number is SEQ\n"
    "Each of them may be given more than once.\n"
    "\n"
    "limits (they narrow the choice; a file must pass every one given):\n"
    "  --min-size BYTES    files of at least BYTES bytes (K, M, G: times 1024, 1024^2, 1024^3)\n"
    "  --max-size BYTES    files of at most BYTES bytes\n"
    "  --modified-after TIME   files modified at TIME or later ($STANDARD_INFORMATION)\n"
    "  --modified-before TIME  files modified before TIME\n"
    "                      TIME is UTC: 2024-03-01 (midnight) or 2024-03-01T12:00:00\n"
    "\n"
    "options:\n"
    "  --to FOLDER         where the files go (made when missing); it must not lie on the\n"
    "                      analysed volume, nor, for an IMAGE or device, anywhere on that disk:\n"
    "                      not on a partition of it, the disk that holds it, or a loop device or\n"
    "                      mount made of the image (a folder beside the image is fine)\n"
    "  --full              every chosen file whole (the default): all its fragments up to its real\n"
    "                      size, data kept inside its record, compressed files decompressed,\n"
    "                      sparse parts as holes, empty files as empty files\n"
    "  --test              the desktop program's test restore instead: only files of 1 to 64,512\n"
    "                      bytes lying in one fragment are written\n"
    "  --streams           also each named stream of a file as a file beside it (a.doc:extra ->\n"
    "                      a.doc_extra); not with --test\n"
    "  --dry-run           print the files as they would be written, one per line, and write\n"
    "                      nothing, not even FOLDER\n"
    "  --volume N          the N-th NTFS volume of IMAGE (1 = the first, the default)\n"
    "  --work-dir DIR      accepted for older scripts and not used: the command line keeps the file\n"
    "                      table in memory and writes no work file\n"
    "  --retries N         how many more times a sector that does not read is read before it counts\n"
    "                      as bad (0 to 99, default 1); a bad sector is not read again, and a long\n"
    "                      bad area is jumped over and read back from its two ends\n"
    "  --lang ru|en        the language of the messages\n"
    "\n"
    "Only the files the analysis' tree lists in its folders are chosen (not the file system's own\n"
    "files). Restored files keep the modification and access times of their $STANDARD_INFORMATION\n"
    "(on Windows the creation time too). Names are kept whole up to what the target takes (255\n"
    "bytes of UTF-8 on Linux, 255 UTF-16 characters on Windows); a longer name is cut in its middle,\n"
    "keeping its end and extension. Names that would leave FOLDER are made safe.\n"
    "\n"
    "Nothing in FOLDER is ever replaced: a file whose name is taken (by a file of an earlier restore\n"
    "or a namesake of this one) is written beside it as \"name (2).ext\", \"name (3).ext\" ..., and\n"
    "said so on standard error. FOLDER/QuenzarSalvage-restored.csv (UTF-8, a header line, RFC 4180\n"
    "quoting; \"QuenzarSalvage-restored (2).csv\" ... after an earlier one) has a line for each chosen\n"
    "file and written stream: path_written (relative to FOLDER), path_on_volume, record, sequence,\n"
    "size, md5 and sha256 of the bytes written, deleted, intact (whole, N unreadable sectors\n"
    "zero-filled, compressed data damaged from byte X, not written) and state (restored; not\n"
    "written: the reason; renamed to NAME, original name NAME).\n"
    "\n"
    "A read that fails is read again in smaller parts, down to single sectors: a file keeps every\n"
    "sector that can be read, with zeros for the others. A file whose fragments lie outside the\n"
    "volume or overlap is not written. Such files are listed in FOLDER/QuenzarSalvage-damaged.txt\n"
    "and named on standard error. Every chosen file that is not written is named there with the\n"
    "reason. The exit code is 1 when a chosen file was not written or not restored whole, or MFT\n"
    "records could not be read.\n"};

constexpr TextPair kNotWrittenLine{"не записан: %s: %s\n", "not written: %s: %s\n"};
constexpr TextPair kRenamedLine{"записан под другим именем: %s (исходное имя %s)\n",
                                "written under another name: %s (original name %s)\n"};
constexpr TextPair kManifestWritten{"список восстановленного: %s\n", "manifest: %s\n"};
constexpr TextPair kManifestNotWritten{"salvage restore: список восстановленного не удалось записать в %s\n",
                                       "salvage restore: the manifest could not be written into %s\n"};
constexpr TextPair kTimesNotSet{"salvage restore: время файла не установлено у %llu файлов\n",
                                "salvage restore: the times of %llu files could not be set\n"};
constexpr TextPair kNothingChosen{"ОШИБКА\nВы не выбрали ни одного файла для восстановления.\n",
                                  "ERROR\nYou do not select any file to restore.\n"};
constexpr TextPair kRestoreBanner{"ВОССТАНОВЛЕНИЕ ОТМЕЧЕННЫХ ФАЙЛОВ.\n", "RESTORE MARKED FILES.\n"};
constexpr TextPair kTarget{"папка для восстановления (--to)", "the target folder (--to)"};
constexpr TextPair kVolumeArgument{"том (буква диска или образ)", "the volume (a drive letter or an image)"};
constexpr TextPair kChoiceArgument{"выбор файлов (--all, --deleted, --path, --folder, --pattern, --record-number)",
                                   "a choice of files (--all, --deleted, --path, --folder, --pattern, --record-number)"};

// What the arguments of salvage restore ask for.
struct RestoreRequest {
    SharedOptions shared;
    std::string source;  // a drive letter or an image
    std::filesystem::path target;
    recovery::RestoreChoice choice;
    recovery::RestoreMode mode = recovery::RestoreMode::Full;
    bool testGiven = false;
    bool fullGiven = false;
    bool withStreams = false;
    bool dryRun = false;
};

constexpr SharedOptionSet kRestoreOptions{.volume = true, .virtualDisk = true, .retries = true};

#define QUENZAR_RESTORE_OPTIONS                                                                                  \
    {"--to", "--all", "--deleted", "--path", "--folder", "--pattern", "--record-number", "--min-size", "--max-size", \
     "--modified-after", "--modified-before", "--full", "--test", "--streams", "--dry-run", "--work-dir", "--volume",  \
     "--boot", "--mft", "--record", "--retries", "--lang", "--help"}

// Reads the arguments into the request; an exit code when the command ends there (--help, or a
// usage error named in one line).
std::optional<int> readRestoreArguments(const Arguments& args, RestoreRequest& request) {
    const text::Language language = languageOfArguments(args);
    request.shared.language = language;
    recovery::RestoreChoice& choice = request.choice;
    bool haveSource = false, haveTarget = false;
    auto problemAt = [&](std::size_t i) {
        return usageError("restore", argumentProblem(args, i, QUENZAR_RESTORE_OPTIONS, language), language);
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (const OptionRead shared = readSharedOption(args, i, request.shared, kRestoreOptions);
            shared != OptionRead::NotShared) {
            if (shared == OptionRead::Refused) return problemAt(i);
        } else if (arg == "--help" || arg == "-h") {
            printIn(stdout, request.shared.language, kRestoreUsage);
            return kExitDone;
        } else if (arg == "--all") {
            choice.all = true;
        } else if (arg == "--deleted") {
            choice.deleted = true;
        } else if (arg == "--path" && hasValue) {
            choice.paths.push_back(args[++i]);
        } else if (arg == "--folder" && hasValue) {
            choice.folders.push_back(args[++i]);
        } else if (arg == "--pattern" && hasValue) {
            choice.patterns.push_back(recovery::foldedName(platform::utf8ToCp1251(args[++i])));
        } else if (arg == "--record-number" && hasValue) {
            const std::optional<recovery::RecordChoice> record = recovery::parseRecordChoice(args[i + 1]);
            if (!record) return problemAt(i);
            choice.records.push_back(*record);
            ++i;
        } else if ((arg == "--min-size" || arg == "--max-size") && hasValue) {
            const std::optional<std::uint64_t> bytes = recovery::parseByteCount(args[i + 1]);
            if (!bytes) return problemAt(i);
            (arg == "--min-size" ? choice.minSize : choice.maxSize) = *bytes;
            ++i;
        } else if ((arg == "--modified-after" || arg == "--modified-before") && hasValue) {
            const std::optional<std::uint64_t> time = recovery::parseIsoTime(args[i + 1]);
            if (!time) return problemAt(i);
            (arg == "--modified-after" ? choice.modifiedAfter : choice.modifiedBefore) = *time;
            ++i;
        } else if (arg == "--to" && hasValue && !haveTarget) {
            request.target = std::filesystem::path(args[++i]);
            haveTarget = true;
        } else if (arg == "--full") {
            request.fullGiven = true;
        } else if (arg == "--test") {
            request.testGiven = true;
            request.mode = recovery::RestoreMode::Test;
        } else if (arg == "--streams") {
            request.withStreams = true;
        } else if (arg == "--dry-run") {
            request.dryRun = true;
        } else if (arg == "--work-dir" && hasValue) {
            ++i;  // accepted for older scripts: the table stays in memory, no work file is written
        } else if (!haveSource && !arg.empty() && arg[0] != '-') {
            request.source = arg;
            haveSource = true;
        } else {
            return problemAt(i);
        }
    }
    // A test restore copies one fragment of a file, and no streams.
    if (request.testGiven && request.fullGiven) return usageError("restore", clashProblem("--test", "--full", language), language);
    if (request.testGiven && request.withStreams) {
        return usageError("restore", clashProblem("--test", "--streams", language), language);
    }
    if (!haveSource) return usageError("restore", missingArgumentProblem(textIn(language, kVolumeArgument), language), language);
    if (!haveTarget) return usageError("restore", missingArgumentProblem(textIn(language, kTarget), language), language);
    if (choice.empty()) return usageError("restore", missingArgumentProblem(textIn(language, kChoiceArgument), language), language);
    if (!targetFitsOptions(request.source, request.shared)) {
        return usageError("restore", clashProblem(request.source, request.shared.virtualStart->dialog ==
                                                                         ntfs::VirtualDiskDialog::FromBootSector
                                                                     ? "--boot"
                                                                 : request.shared.virtualStart->dialog ==
                                                                         ntfs::VirtualDiskDialog::FromMftPosition
                                                                     ? "--mft"
                                                                     : "--record",
                                                  language),
                          language);
    }
    return std::nullopt;
}

// Analyses every file of the volume, in use and deleted, and gives the tree as the tree window
// shows it, and the rest of the analysis' result; nothing, with the message printed, when the
// analysis does not complete. The table stays in memory: no work file is written.
std::optional<recovery::DirectoryTree> analyseEveryFile(const ChosenVolume& volume, const RestoreRequest& request,
                                                        recovery::AnalysisResult& analysed) {
    const recovery::SearchFilter filter = recovery::everyFileFilter();
    recovery::GenerationState generations;
    recovery::AnalysisProgress progress;
    recovery::AnalysisContext context{filter, generations, progress, {}};
    context.keepsWorkFile = false;
    if (volume.virtualVolume) {
        printIn(stderr, request.shared.language, texts::kAnalysingVirtualDisk, volume.virtualVolume->diskNumber,
                static_cast<unsigned long long>(volume.virtualVolume->bootLba));
    } else {
        printIn(stderr, request.shared.language, texts::kAnalysingVolume, volume.letter);
    }
    recovery::AnalysisResult result = analyseShowingProgress(volume, context, request.shared.language);
    if (result.outcome == recovery::AnalysisOutcome::Stopped) {
        printIn(stderr, request.shared.language, texts::kAnalysisStopped);
        return std::nullopt;
    }
    if (result.outcome != recovery::AnalysisOutcome::Completed) {
        const recovery::MessageText message = recovery::analysisMessage(result.outcome, request.shared.language);
        std::fprintf(stderr, "%s\n%s\n", terminalText(message.title).c_str(), terminalText(message.text).c_str());
        return std::nullopt;
    }
    const std::string claim =
        recovery::mftClaimText(result.claimedRecordCount, result.recordCount, request.shared.language);
    if (!claim.empty()) std::fprintf(stderr, "%s\n", terminalText(claim).c_str());
    recovery::DirectoryTree tree = recovery::fillTreeView(recovery::savedTable(std::move(result.tree)));
    analysed = std::move(result);
    return tree;
}

// Prints the files written on standard output, one per line relative to the target; on standard
// error the files not written with their reasons, the files written under another name, the
// counts, the damaged files and the final message. Returns the exit code of the command.
int reportRestore(const RestoreRequest& request, const recovery::RestoreReport& report) {
    const text::Language language = request.shared.language;
    for (const recovery::RestoredFile& file : report.files) {
        if (file.written()) std::printf("%s\n", terminalSafe(file.writtenPath).c_str());
    }
    std::fflush(stdout);
    for (const recovery::RestoredFile& file : report.files) {
        if (!file.written()) {
            printIn(stderr, language, kNotWrittenLine, terminalSafe(file.volumePath).c_str(),
                    terminalText(recovery::notWrittenText(file.notWritten, language)).c_str());
        } else if (file.renamed()) {
            printIn(stderr, language, kRenamedLine, terminalSafe(file.writtenPath).c_str(),
                    terminalSafe(file.originalName).c_str());
        }
    }
    if (request.dryRun) return report.filesNotWritten() == 0 ? kExitDone : kExitFailed;
    // Every chosen file is counted once, in one of the first line's categories after "chosen".
    const std::string kind =
        textIn(language, request.mode == recovery::RestoreMode::Full ? texts::kFullRestore : texts::kTestRestore);
    printIn(stderr, language, texts::kRestoreCounts, static_cast<unsigned long long>(report.filesChosen),
            static_cast<unsigned long long>(report.filesWritten), static_cast<unsigned long long>(report.bytesWritten),
            kind.c_str(), static_cast<unsigned long long>(report.filesNotCopied),
            static_cast<unsigned long long>(report.readFailures), static_cast<unsigned long long>(report.writeFailures),
            static_cast<unsigned long long>(report.damagedRunLists));
    if (report.filesNotReached != 0) {
        printIn(stderr, language, texts::kNotReachedCount, static_cast<unsigned long long>(report.filesNotReached));
    }
    printIn(stderr, language, texts::kRestoredDetails, static_cast<unsigned long long>(report.renamedFiles),
            static_cast<unsigned long long>(report.filesWithUnreadableSectors),
            static_cast<unsigned long long>(report.unreadableSectors),
            static_cast<unsigned long long>(report.unreadableMftRecords));
    if (request.withStreams) {
        printIn(stderr, language, texts::kStreamCounts, static_cast<unsigned long long>(report.streamsFound),
                static_cast<unsigned long long>(report.streamsWritten),
                static_cast<unsigned long long>(report.streamsNotCopied),
                static_cast<unsigned long long>(report.streamFailures));
    }
    if (report.timesNotSet != 0) {
        printIn(stderr, language, kTimesNotSet, static_cast<unsigned long long>(report.timesNotSet));
    }
    // The damaged files by name, and the FILE records the analysis could not read, as the list
    // beside them gives them.
    if (!report.damaged.empty() || !report.unreadableRecords.empty()) {
        std::fputs(terminalSafe(terminalText(recovery::damageListText(report, language)), LineBreaks::Kept).c_str(),
                   stderr);
    }
    const std::u8string absolute = std::filesystem::absolute(request.target).u8string();
    const std::string absoluteText(absolute.begin(), absolute.end());
    if (!report.manifest.empty()) {
        const std::u8string name = report.manifest.filename().u8string();
        printIn(stderr, language, kManifestWritten, terminalSafe(std::string(name.begin(), name.end())).c_str());
    } else if (report.manifestFailed) {
        printIn(stderr, language, kManifestNotWritten, terminalSafe(absoluteText).c_str());
    }
    // The command line's own last line (the desktop program's box pads the folder into five
    // lines of 56 characters for its window), then what went wrong, as the box says it.
    const bool whole = report.complete() && report.filesNotWritten() == 0 && !report.manifestFailed;
    printIn(stderr, language, whole ? kRestoreFinished : kRestoreFinishedWithErrors, terminalSafe(absoluteText).c_str());
    std::fputs(terminalText(recovery::restoreProblemLines(report, language)).c_str(), stderr);
    return whole ? kExitDone : kExitFailed;
}

}  // namespace

int runRestore(platform::DiskSystem& disks, const Arguments& args) {
    RestoreRequest request;
    if (const std::optional<int> exitCode = readRestoreArguments(args, request)) return *exitCode;
    const text::Language language = request.shared.language;
    const StopSignals stopSignals;
    ChosenVolume volume;
    if (!chooseVolume(disks, request.source, request.shared, "restore", volume)) return kExitFailed;
    // Never write on what is being read. An image or device source counts whole, with every
    // mount and loop device made of it; so does the disk of a virtual disk. The target is checked
    // before it is made.
    if (volume.refusesFolder(request.target, "restore", language)) return kExitFailed;
    recovery::AnalysisResult analysed;
    std::optional<recovery::DirectoryTree> tree = analyseEveryFile(volume, request, analysed);
    if (!tree) return stopSignalled() ? stoppedExitCode() : kExitFailed;

    const char diskNumber = volume.diskNumber();
    disk::SectorMaskTable masks;
    disk::loadSectorMask(volume.disks(), masks, diskNumber);
    const recovery::RestoreSource restoreSource{volume.disks(),
                                                masks,
                                                diskNumber,
                                                analysed.units,
                                                analysed.geometry.volumeStartLba,
                                                analysed.volumeSectorCount,
                                                analysed.statistics.unreadableRecords,
                                                analysed.mftRuns,
                                                analysed.unreadableRecords};
    // Files are chosen in the tree as the tree window shows it; real names, sequence numbers and
    // times come from the FILE records, read again when the choice needs them.
    std::vector<recovery::ChoiceDetails> details;
    if (request.choice.needsDetails()) details = recovery::choiceDetails(restoreSource, tree->table);
    const std::size_t marked = recovery::markChosen(*tree, request.choice, &details);
    if (marked == 0) {
        std::fputs(textIn(language, kNothingChosen).c_str(), stderr);
        return kExitFailed;
    }
    if (!request.dryRun) {
        std::error_code error;
        std::filesystem::create_directories(request.target, error);
        if (!std::filesystem::is_directory(request.target)) {
            printIn(stderr, language, texts::kFolderNotMade, terminalSafe(request.target.string()).c_str());
            return kExitFailed;
        }
    }
    recovery::RestoreOptions options;
    options.mode = request.mode;
    options.withNamedStreams = request.withStreams;
    options.language = language;
    options.keepExisting = true;
    options.writeManifest = true;
    options.dryRun = request.dryRun;
    recovery::RestoreProgress restoreProgress;
    restoreProgress.bytesTotal = recovery::markedBytes(tree->table);
    restoreProgress.filesTotal = marked;
    if (!request.dryRun) printIn(stderr, language, kRestoreBanner);
    const recovery::RestoreReport report = restoreShowingProgress(
        [&] { return recovery::restoreFiles(restoreSource, tree->table, request.target, options, restoreProgress); },
        restoreProgress, language);
    const int exitCode = reportRestore(request, report);
    return report.stopped ? stoppedExitCode() : exitCode;
}

}  // namespace quenzar::cli
