// salvage analyze: analyses an NTFS volume as the logical-drive analysis of the desktop program
// does — the whole MFT read, every record decoded, the file table kept (in memory only: no work
// file), the folder tree rebuilt — and prints the tree (or JSON lines, or a body file) on standard output,
// the statistics and progress on standard error. Unlike the filter dialog it keeps every file and
// folder by default, deleted ones and system files too; its options only narrow that down.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/analyze_output.h"
#include "cli/analyze_script_lines.h"
#include "cli/analyze_texts.h"
#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/progress.h"
#include "cli/shared_options.h"
#include "cli/terminal.h"
#include "cli/usage_errors.h"
#include "cli/volume_choice.h"
#include "disk/sector_access.h"
#include "disk/sector_mask.h"
#include "platform/code_page_1251.h"
#include "recovery/analysis.h"
#include "recovery/analysis_listing.h"
#include "recovery/directory_tree.h"
#include "recovery/file_listing.h"
#include "recovery/listing.h"
#include "recovery/search_filter.h"
#include "recovery/work_file.h"

namespace quenzar::cli {
namespace {

constexpr text::TextPair kAnalyzeUsage{
    "вызов: salvage analyze (LETTER | IMAGE) [параметры]\n"
    "       salvage analyze (DISK | IMAGE) (--boot LBA | --mft LBA | --record LBA) [параметры]\n"
    "\n"
    "LETTER - буква диска из состава дисков (см. salvage disks), например D или D:.\n"
    "IMAGE - образ диска или путь к устройству; его тома NTFS берутся по порядку (--volume).\n"
    "С --boot, --mft или --record том - это виртуальный диск на DISK (0..7) или в IMAGE: том NTFS,\n"
    "не описанный таблицей разделов, построенный по его загрузочному сектору, по $MFT или по любой\n"
    "записи FILE первого фрагмента $MFT (как это делает salvage vdisk).\n"
    "\n"
    "По умолчанию выводятся все файлы и папки, существующие и удаленные, в том числе системные и\n"
    "программные (как их выводит fls -r; собственные файлы тома $MFTMirr, $LogFile, ... и файлы\n"
    "в $Extend не выводятся, а $MFT есть только в --json и --bodyfile). В стандартный вывод идет\n"
    "только результат: дерево, строки JSON или bodyfile; том, статистика, предупреждения и ход\n"
    "работы идут в стандартный поток ошибок.\n"
    "\n"
    "сужение списка (как в окне фильтра):\n"
    "  --types LIST        только файлы с этими расширениями из каталога, например doc,pdf,jpg;\n"
    "                      в каталоге doc rtf xls mdb ppt arj rar zip dbx pst psd ai cdr dwg\n"
    "                      pla pdf pgd gif tif jpg avi mp3 waw nef cr2\n"
    "  --ext EXT           только файлы с этим своим расширением (до четырех раз; вместе с\n"
    "                      --types - и они тоже)\n"
    "  --prefix TEXT       только файлы, имя которых начинается с TEXT (до трех раз, с учетом\n"
    "                      регистра)\n"
    "  --in-use-only       только существующие файлы\n"
    "  --only-deleted      только удаленные файлы\n"
    "  --no-system         не выводить системные и программные файлы (exe, dll, sys, ...)\n"
    "  --all-files, --deleted, --with-system\n"
    "                      принимаются ради старых сценариев: все расширения, удаленные и\n"
    "                      системные файлы теперь выводятся по умолчанию\n"
    "Папки выводятся всегда, чтобы у файлов сохранились пути. Дерево, как и окно дерева, не\n"
    "показывает пустые файлы: в них нечего восстанавливать; --json и --bodyfile их выводят.\n"
    "\n"
    "вывод:\n"
    "  --no-tree           вывести только статистику (в стандартный поток ошибок)\n"
    "  --json              вместо дерева строки JSON: сначала {\"volume\":{\"offset_bytes\",\n"
    "                      \"start_lba\", \"sector_size\", \"cluster_size\", \"record_size\"}}, затем по\n"
    "                      объекту на каждый файл и папку: \"record\", \"sequence\", \"parent\",\n"
    "                      \"generation\", \"folder\", \"deleted\", \"size\", четыре времени из\n"
    "                      $STANDARD_INFORMATION в ISO 8601 UTC (\"created\", \"modified\",\n"
    "                      \"mft_modified\", \"accessed\"), \"file_name\" с теми же четырьмя временами\n"
    "                      из $FILE_NAME этого имени (\"null\", если в записи его нет), \"path\" -\n"
    "                      полный путь в UTF-8, \"fragments\" и \"runs\" ([первый кластер, число\n"
    "                      кластеров], \"null\" для разреженного) и \"streams\" - именованные потоки\n"
    "                      (\"name\", \"size\", \"runs\")\n"
    "  --bodyfile          вместо дерева bodyfile пакета Sleuth Kit в том виде, как его пишет\n"
    "                      fls -m: для каждого файла и папки строка \" ($FILE_NAME)\" с временами\n"
    "                      этого атрибута, строка с временами $STANDARD_INFORMATION и строка\n"
    "                      \"name:stream\" для каждого именованного потока (mactime -b FILE -d\n"
    "                      строит по нему хронологию; расхождение двух видов времен выдает\n"
    "                      времена, переведенные назад). Его первая строка, \"# volume\n"
    "                      offset_bytes=... start_lba=... sector_size=... cluster_size=...\n"
    "                      record_size=...\", не содержит \"|\", поэтому mactime ее пропускает.\n"
    "                      UID - номер владельца из $STANDARD_INFORMATION, 0, если в старом\n"
    "                      48-байтном виде этого атрибута номера нет\n"
    "  --listing           записать также аналитический листинг QuenzarSalvage.txt (кодовая\n"
    "                      страница 1251, строки оканчиваются на CR LF): по строке на каждую\n"
    "                      запись таблицы файлов (положение ее записи FILE, размер, времена,\n"
    "                      номера записей, состояние, первый кластер, фрагменты, полное имя)\n"
    "  --listing-to DIR    папка для листинга (по умолчанию текущая; создается, если ее нет;\n"
    "                      подразумевает --listing); никогда не на читаемом томе, диске или образе\n"
    "\n"
    "прочие параметры:\n"
    "  --volume N          N-й том NTFS в IMAGE (1 - первый, по умолчанию)\n"
    "  --work-dir DIR      принимается ради старых сценариев и не используется: командная строка\n"
    "                      держит таблицу файлов в памяти и рабочего файла не пишет\n"
    "  --retries N         сколько еще раз читать сектор, который не прочитался, прежде чем считать\n"
    "                      его сбойным (от 0 до 99, по умолчанию 1); сбойный сектор повторно не\n"
    "                      читается, а длинная сбойная область перепрыгивается и дочитывается\n"
    "                      с обоих концов\n"
    "  --lang ru|en        язык сообщений\n",
    "usage: salvage analyze (LETTER | IMAGE) [options]\n"
    "       salvage analyze (DISK | IMAGE) (--boot LBA | --mft LBA | --record LBA) [options]\n"
    "\n"
    "LETTER is a drive letter of the inventory (see salvage disks), for example D or D:.\n"
    "IMAGE is a disk image or a device path; its NTFS volumes are taken in order (--volume).\n"
    "With --boot, --mft or --record the volume is a virtual disk on DISK (0..7) or on IMAGE: an\n"
    "NTFS volume no partition table describes, modelled from its boot sector, its $MFT or any FILE\n"
    "record of the $MFT's first fragment (as salvage vdisk does).\n"
    "\n"
    "Every file and folder is listed by default, in use and deleted, system and program files\n"
    "too (as fls -r lists them; the volume's own files $MFTMirr, $LogFile, ... and those under\n"
    "$Extend are left out, and the $MFT is in --json and --bodyfile only). Standard output\n"
    "carries the result only: the tree, the JSON lines or the body file; the volume, the\n"
    "statistics, warnings and progress go to standard error.\n"
    "\n"
    "narrowing the listing down (as the filter dialog):\n"
    "  --types LIST        only files of these catalogue extensions, for example doc,pdf,jpg; the\n"
    "                      catalogue is doc rtf xls mdb ppt arj rar zip dbx pst psd ai cdr dwg\n"
    "                      pla pdf pgd gif tif jpg avi mp3 waw nef cr2\n"
    "  --ext EXT           only files of this extension of your own (up to four times; with\n"
    "                      --types: those as well)\n"
    "  --prefix TEXT       only files whose name begins with TEXT (up to three times,\n"
    "                      case-sensitive)\n"
    "  --in-use-only       files in use only\n"
    "  --only-deleted      deleted files only\n"
    "  --no-system         leave out system and program files (exe, dll, sys, ...)\n"
    "  --all-files, --deleted, --with-system\n"
    "                      accepted for older scripts: every extension, deleted files and system\n"
    "                      files are listed by default now\n"
    "Folders are always listed, so that the files keep their paths. The tree, as the tree window,\n"
    "leaves out empty files, which hold nothing to restore; --json and --bodyfile list them.\n"
    "\n"
    "output:\n"
    "  --no-tree           print the statistics only (on standard error)\n"
    "  --json              instead of the tree, JSON lines: first {\"volume\":{\"offset_bytes\",\n"
    "                      \"start_lba\", \"sector_size\", \"cluster_size\", \"record_size\"}}, then one\n"
    "                      object for each file and folder: record, sequence, parent, generation,\n"
    "                      folder, deleted, size, the four times of $STANDARD_INFORMATION in\n"
    "                      ISO 8601 UTC (created, modified, mft_modified, accessed), \"file_name\"\n"
    "                      with the same four times of the name's $FILE_NAME (null when its\n"
    "                      record holds none), the full path in UTF-8, fragments and runs\n"
    "                      ([first cluster, clusters], null for a sparse one) and \"streams\", the\n"
    "                      named streams (name, size, runs)\n"
    "  --bodyfile          instead, The Sleuth Kit's body file as fls -m writes it: for each file\n"
    "                      and folder a \" ($FILE_NAME)\" line with that attribute's times, a line\n"
    "                      with $STANDARD_INFORMATION's, and a \"name:stream\" line for each named\n"
    "                      stream (mactime -b FILE -d makes a timeline; a difference between the\n"
    "                      two kinds of times shows times set back). Its first line, \"# volume\n"
    "                      offset_bytes=... start_lba=... sector_size=... cluster_size=...\n"
    "                      record_size=...\", holds no \"|\", so mactime passes over it. The UID\n"
    "                      is the owner number of $STANDARD_INFORMATION, 0 where its older\n"
    "                      48-byte form has none\n"
    "  --listing           also write the analytical listing QuenzarSalvage.txt (code page 1251,\n"
    "                      lines ending in CR LF): one line per record of the file table\n"
    "                      (position of its FILE record, size, times, record numbers, state,\n"
    "                      first cluster, fragments, full name)\n"
    "  --listing-to DIR    the folder the listing goes to (default: the current folder; made when\n"
    "                      missing; implies --listing); never on the volume, disk or image read\n"
    "\n"
    "other options:\n"
    "  --volume N          the N-th NTFS volume of IMAGE (1 = the first, the default)\n"
    "  --work-dir DIR      accepted for older scripts and not used: the command line keeps the file\n"
    "                      table in memory and writes no work file\n"
    "  --retries N         how many more times a sector that does not read is read before it counts\n"
    "                      as bad (0 to 99, default 1); a bad sector is not read again, and a long\n"
    "                      bad area is jumped over and read back from its two ends\n"
    "  --lang ru|en        the language of the messages\n"};

// Every option of the command, for the nearest-option hint of a usage error. The array behind a
// namespace-scope list lives as long as the list.
const std::initializer_list<std::string_view> kAnalyzeOptionNames{
    "--types",   "--ext",    "--prefix",     "--in-use-only", "--only-deleted", "--no-system", "--all-files",
    "--deleted", "--with-system", "--no-tree", "--json",      "--bodyfile",     "--listing",   "--listing-to",
    "--volume",  "--boot",   "--mft",        "--record",      "--work-dir",     "--retries",   "--lang",
    "--help"};

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Sets the catalogue extensions of the list on (the others stay as they are); false, with the
// name of the catalogue printed, for a name that is not in it.
bool addCatalogue(recovery::SearchFilter& filter, const std::string& list, text::Language language) {
    std::size_t begin = 0;
    while (begin <= list.size()) {
        std::size_t end = list.find(',', begin);
        if (end == std::string::npos) end = list.size();
        const recovery::Extension ext = recovery::normaliseUserExtension(list.substr(begin, end - begin));
        bool known = false;
        for (std::size_t i = 0; i < recovery::kCatalogueExtensions.size(); ++i) {
            if (recovery::kCatalogueExtensions[i] == ext) {
                filter.extensionOn[i] = 1;
                known = true;
            }
        }
        if (!known) {
            printIn(stderr, language, texts::kNotInCatalogue, terminalSafe(list.substr(begin, end - begin)).c_str());
            return false;
        }
        begin = end + 1;
    }
    return true;
}

}  // namespace

// What the arguments of salvage analyze ask for.
struct AnalyzeRequest {
    // Every file and folder, deleted ones and system files too: the options narrow it down. The
    // desktop program's filter dialog keeps its own defaults.
    recovery::SearchFilter filter = recovery::everyFileFilter();
    SharedOptions shared;
    std::string target;  // a drive letter, an image, or with a virtual disk a disk number
    std::filesystem::path listingFolder;  // --listing-to; empty: the current folder
    bool showTree = true;
    bool listing = false;
    enum class Output { Text, Json, Bodyfile } output = Output::Text;
};

namespace {

constexpr SharedOptionSet kAnalyzeShared{.volume = true, .virtualDisk = true, .retries = true};

// The options given, for the clashes checked once every argument is read.
struct GivenOptions {
    bool types = false, ext = false, prefix = false, inUseOnly = false, onlyDeleted = false, noSystem = false;
    bool allFiles = false, deleted = false, withSystem = false, json = false, bodyfile = false;
    std::string virtualStart;  // --boot, --mft or --record
};

// The first pair of options that cannot be given together, as the problem's text; empty when none.
std::string clashOf(const GivenOptions& given, text::Language language) {
    struct Pair {
        bool both;
        const char* first;
        const char* second;
    };
    const Pair pairs[] = {
        {given.json && given.bodyfile, "--json", "--bodyfile"},
        {given.inUseOnly && given.onlyDeleted, "--in-use-only", "--only-deleted"},
        {given.inUseOnly && given.deleted, "--in-use-only", "--deleted"},
        {given.noSystem && given.withSystem, "--no-system", "--with-system"},
        {given.allFiles && given.types, "--all-files", "--types"},
        {given.allFiles && given.ext, "--all-files", "--ext"},
        // The name filter works where no extension is chosen, the system rule where neither is.
        {given.prefix && given.types, "--prefix", "--types"},
        {given.prefix && given.ext, "--prefix", "--ext"},
        {given.noSystem && given.types, "--no-system", "--types"},
        {given.noSystem && given.ext, "--no-system", "--ext"},
        {given.noSystem && given.prefix, "--no-system", "--prefix"},
    };
    for (const Pair& pair : pairs) {
        if (pair.both) return clashProblem(pair.first, pair.second, language);
    }
    return {};
}

// The extension filter is switched on by the first --types or --ext: only what they name is kept
// then, the catalogue's default choice cleared.
void chooseExtensionsOnly(recovery::SearchFilter& filter, const GivenOptions& given) {
    if (given.types || given.ext) return;
    filter.allExtensions = 0;
    filter.extensionOn.fill(0);
}

// The options that take a value.
bool takesValue(std::string_view option) {
    for (std::string_view known : {"--types", "--ext", "--prefix", "--work-dir", "--listing-to", "--volume", "--boot",
                                   "--mft", "--record", "--retries", "--lang"}) {
        if (option == known) return true;
    }
    return false;
}

// What is wrong with the argument at i, which the reader did not take.
std::string problemOf(const Arguments& args, std::size_t i, const GivenOptions& given, text::Language language) {
    const std::string& arg = args[i];
    if (takesValue(arg) && i + 1 < args.size() && args[i + 1].starts_with("--")) {
        // "--types --json": the value was forgotten, not mistyped.
        return missingValueProblem(arg, language);
    }
    if ((arg == "--boot" || arg == "--mft" || arg == "--record") && !given.virtualStart.empty()) {
        return clashProblem(given.virtualStart, arg, language);
    }
    return argumentProblem(args, i, kAnalyzeOptionNames, language);
}

}  // namespace

// Reads the arguments into the request; an exit code when the command ends there (--help, or a
// usage error, named in one line).
std::optional<int> readAnalyzeArguments(const Arguments& args, AnalyzeRequest& request) {
    const text::Language language = languageOfArguments(args);
    request.shared.language = language;
    std::size_t userExtensions = 0, prefixes = 0;
    bool haveTarget = false;
    GivenOptions given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A value never begins with "--": such a word is the next option, the value was forgotten.
        const bool hasValue = i + 1 < args.size() && !args[i + 1].starts_with("--");
        if (takesValue(arg) && !hasValue) return usageError("analyze", problemOf(args, i, given, language), language);
        const OptionRead shared = readSharedOption(args, i, request.shared, kAnalyzeShared);
        if (shared == OptionRead::Taken) {
            if (arg == "--boot" || arg == "--mft" || arg == "--record") given.virtualStart = arg;
            continue;
        }
        bool taken = shared == OptionRead::NotShared;
        if (!taken) {
            // A shared option with a missing or wrong value: named below.
        } else if (arg == "--help" || arg == "-h") {
            printIn(stdout, language, kAnalyzeUsage);
            return kExitDone;
        } else if (arg == "--types" && hasValue && !given.types) {
            chooseExtensionsOnly(request.filter, given);
            given.types = true;
            // An unknown name is reported with the catalogue; the usage error is that report.
            if (!addCatalogue(request.filter, lowerCase(args[++i]), language)) return kExitUsage;
        } else if (arg == "--ext" && hasValue && userExtensions < recovery::kUserExtensionCount) {
            chooseExtensionsOnly(request.filter, given);
            given.ext = true;
            request.filter.userExt[userExtensions++] = {1, recovery::normaliseUserExtension(args[++i])};
        } else if (arg == "--prefix" && hasValue && prefixes < recovery::kNamePrefixCount) {
            given.prefix = true;
            request.filter.allNames = 0;
            request.filter.prefix[prefixes].on = 1;
            recovery::setNamePrefix(request.filter.prefix[prefixes++], platform::utf8ToCp1251(args[++i]));
        } else if (arg == "--in-use-only") {
            given.inUseOnly = true;
            request.filter.searchDeleted = 0;
        } else if (arg == "--only-deleted") {
            given.onlyDeleted = true;
            request.filter.searchExisting = 0;
        } else if (arg == "--no-system") {
            given.noSystem = true;
            request.filter.noSystemFiles = 1;
        } else if (arg == "--all-files") {
            given.allFiles = true;
        } else if (arg == "--deleted") {
            given.deleted = true;
        } else if (arg == "--with-system") {
            given.withSystem = true;
        } else if (arg == "--work-dir" && hasValue && !args[i + 1].empty()) {
            ++i;  // accepted for older scripts: the table stays in memory, no work file is written
        } else if (arg == "--listing-to" && hasValue && !args[i + 1].empty()) {
            request.listingFolder = args[++i];
            request.listing = true;
        } else if (arg == "--no-tree") {
            request.showTree = false;
        } else if (arg == "--listing") {
            request.listing = true;
        } else if (arg == "--json") {
            given.json = true;
            request.output = AnalyzeRequest::Output::Json;
        } else if (arg == "--bodyfile") {
            given.bodyfile = true;
            request.output = AnalyzeRequest::Output::Bodyfile;
        } else if (!haveTarget && !arg.empty() && arg[0] != '-') {
            request.target = arg;
            haveTarget = true;
        } else {
            taken = false;
        }
        if (!taken) return usageError("analyze", problemOf(args, i, given, language), language);
    }
    if (!haveTarget) {
        return usageError("analyze", missingArgumentProblem(textIn(language, texts::kVolumeArgument), language),
                          language);
    }
    if (const std::string clash = clashOf(given, language); !clash.empty()) return usageError("analyze", clash, language);
    if (!targetFitsOptions(request.target, request.shared)) {
        // A virtual disk lies on a disk number or an image, never on a lettered volume.
        return usageError("analyze", clashProblem(given.virtualStart, terminalSafe(request.target), language), language);
    }
    return std::nullopt;
}

namespace {

// Every file and folder of the analysis with what its record, read again, tells, after the
// volume's line; the exit code. The result's tree is taken for the listing.
int printFileListing(const ChosenVolume& volume, recovery::AnalysisResult& result,
                     const recovery::SearchFilter& filter, bool json, text::Language language) {
    const bool listsMft = filter.searchExisting && filter.allExtensions && filter.allNames;
    disk::SectorMaskTable masks;
    disk::loadSectorMask(volume.disks(), masks, volume.diskNumber());
    const recovery::RestoreSource source{volume.disks(),
                                         masks,
                                         volume.diskNumber(),
                                         result.units,
                                         result.geometry.volumeStartLba,
                                         result.volumeSectorCount,
                                         result.statistics.unreadableRecords,
                                         result.mftRuns,
                                         result.unreadableRecords};
    const ListedVolume listed{result.geometry.volumeStartLba, result.units.sectorBytes, result.units.clusterBytes,
                              result.units.recordBytes};
    const std::string first = json ? volumeJsonLine(listed) : volumeBodyLine(listed);
    std::fwrite(first.data(), 1, first.size(), stdout);
    std::uint64_t unread = 0;
    // The lines go out in pieces of about a megabyte: a million files in a few hundred writes.
    constexpr std::size_t kOutputPieceBytes = 1u << 20;
    std::string lines;
    lines.reserve(kOutputPieceBytes + 4096);
    const bool opened = recovery::listFiles(source, recovery::extractedTable(std::move(result)), [&](const recovery::ListedFile& file) {
        // The table keeps the $MFT's record whatever the filter, for the formatting it notes; it is
        // listed with the files in use of every extension and name only.
        if (file.entry->ownId == 0 && !file.entry->isFolder() && !listsMft) return;
        if (!file.recordRead) ++unread;
        if (json) {
            appendJsonLine(lines, file);
        } else {
            appendBodyLines(lines, file);
        }
        if (lines.size() >= kOutputPieceBytes) {
            std::fwrite(lines.data(), 1, lines.size(), stdout);
            lines.clear();
        }
    });
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    if (!opened) printIn(stderr, language, texts::kDiskUnreadable, "salvage analyze", volume.diskNumber());
    if (unread != 0) printIn(stderr, language, texts::kRecordsNotReadAgain, static_cast<unsigned long long>(unread));
    return opened && unread == 0 && result.statistics.unreadableRecords == 0 ? kExitDone : kExitFailed;
}

// The folder --listing-to names, made when missing; the current folder when none was given.
std::optional<std::filesystem::path> listingFolderOf(const std::filesystem::path& given, text::Language language) {
    std::error_code error;
    if (given.empty()) {
        std::filesystem::path current = std::filesystem::current_path(error);
        if (!error) return current;
    } else {
        std::filesystem::create_directories(given, error);
        if (!error && std::filesystem::is_directory(given, error)) return given;
        if (!error) error = std::make_error_code(std::errc::not_a_directory);
    }
    printIn(stderr, language, texts::kListingFolderNotMade, terminalSafe(given.string()).c_str(),
            terminalSafe(error.message()).c_str());
    return std::nullopt;
}

}  // namespace

int runAnalyze(platform::DiskSystem& disks, const Arguments& args) {
    AnalyzeRequest request;
    if (const std::optional<int> exitCode = readAnalyzeArguments(args, request)) return *exitCode;
    const text::Language language = request.shared.language;
    const StopSignals stopSignals;
    ChosenVolume volume;
    if (!chooseVolume(disks, request.target, request.shared, "analyze", volume)) return kExitFailed;
    std::optional<std::filesystem::path> listingFolder;
    if (request.listing) {
        listingFolder = listingFolderOf(request.listingFolder, language);
        if (!listingFolder) return kExitFailed;
    }
    // The listing never goes onto what is being read.
    if (listingFolder && volume.refusesFolder(*listingFolder, "analyze", language)) return kExitFailed;

    recovery::GenerationState generations;
    recovery::AnalysisProgress progress;
    recovery::AnalysisContext context{request.filter, generations, progress, {}};
    context.keepsWorkFile = false;
    recovery::AnalysisResult result = analyseShowingProgress(volume, context, language);
    if (result.outcome == recovery::AnalysisOutcome::Stopped || stopSignalled()) {
        printIn(stderr, language, texts::kAnalysisStopped);
        return stoppedExitCode();
    }

    bool listingFailed = false;
    if (listingFolder && (result.outcome == recovery::AnalysisOutcome::Completed ||
                          result.outcome == recovery::AnalysisOutcome::NoFileMatched)) {
        // The record positions of the table are absolute LBAs of the disk that holds the volume.
        const std::filesystem::path file = *listingFolder / recovery::kListingFileName;
        const platform::WriteProblem problem =
            recovery::writeAnalysisListing(volume.disks(), volume.diskNumber(), result, file, language);
        printWriteProblem("analyze", file, problem, language);
        listingFailed = problem != platform::WriteProblem::None;
    }
    if (result.outcome != recovery::AnalysisOutcome::Completed) {
        const recovery::MessageText message = recovery::analysisMessage(result.outcome, language);
        std::fprintf(stderr, "%s\n%s\n", terminalText(message.title).c_str(), terminalText(message.text).c_str());
        if (result.outcome == recovery::AnalysisOutcome::NoFileMatched) printAnalysisSummary(volume, result, language);
        return kExitFailed;
    }
    printAnalysisSummary(volume, result, language);
    if (request.output != AnalyzeRequest::Output::Text) {
        const int exitCode =
            printFileListing(volume, result, request.filter, request.output == AnalyzeRequest::Output::Json, language);
        return listingFailed ? kExitFailed : exitCode;
    }
    // The tree as the tree window shows it, from the table the tree window would load.
    if (request.showTree) printFolderTree(recovery::fillTreeView(recovery::savedTable(std::move(result.tree))), language);
    // The analysis itself is shown, but a listing asked for and not written is a failure.
    return listingFailed ? kExitFailed : kExitDone;
}

}  // namespace quenzar::cli
