// salvage: the command-line program over the same core as the Windows program.
//
//   salvage [--image PATH]... [--sector-size 512|4096] COMMAND [ARGUMENTS]
//
// Disks are the images given with --image (disk 0, 1, ... in order), else those listed in
// QUENZAR_DISK_IMAGES, else the machine's own disks. An image's sector size is read from what it
// holds unless --sector-size gives it for every image.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/number_arguments.h"
#include "cli/shared_options.h"
#include "cli/terminal.h"
#include "cli/usage_errors.h"
#include "quenzar_version.h"

namespace {

constexpr quenzar::text::TextPair kUsage{
    "вызов: salvage [--image PATH]... [--sector-size 512|4096] COMMAND [ARGUMENTS]\n"
    "\n"
    "Диски - это образы, заданные через --image (диск 0, 1, ... по порядку), иначе образы из\n"
    "QUENZAR_DISK_IMAGES (через ';'), иначе собственные диски этого компьютера. На диск никогда\n"
    "ничего не записывается, кроме команд hide и unhide с --yes.\n"
    "\n"
    "LBA диска считаются в его собственных секторах: их размер (512 или 4096 байт) сообщает\n"
    "устройство, а у образа он определяется по содержимому (заголовок GPT в LBA 1, загрузочный\n"
    "сектор в LBA 0, таблица разделов), иначе 512. --sector-size 512|4096 задает его для всех\n"
    "образов сразу.\n"
    "\n"
    "команды:\n"
    "  probe                              что видит дисковый уровень на каждом диске: размер\n"
    "                                     секторов и как он определен\n"
    "  read DISK LBA [COUNT] [--hex] [--no-unmask] [--retries N]\n"
    "                                     COUNT секторов размера диска (512 или 4096 байт; по\n"
    "                                     умолчанию 1) начиная с LBA, со снятой маской секторов,\n"
    "                                     в стандартный вывод как есть (или шестнадцатеричным\n"
    "                                     дампом с --hex)\n"
    "  disks [--lang ru|en]               экран дисков: диски, разделы, буквы дисков\n"
    "  hide DISK --yes [--lang ru|en]     скрыть диск от Windows (LBA 0-3 сохраняются в LBA 58-61,\n"
    "                                     LBA 0 помечается); без --yes выполняются только проверки;\n"
    "                                     скрыть можно только диск с секторами по 512 байт\n"
    "  unhide DISK --yes [--lang ru|en]   записать сохраненные LBA 58-61 обратно в LBA 0-3\n"
    "  vdisk DISK (--boot LBA | --mft LBA | --record LBA) [--lang ru|en]\n"
    "                                     построить виртуальный диск (том NTFS, не описанный\n"
    "                                     таблицей разделов) по его загрузочному сектору, по $MFT\n"
    "                                     или по любой записи FILE первого фрагмента $MFT\n"
    "  scan (DISK | IMAGE) [--from LBA] [--to LBA] [--retries N] [--lang ru|en]\n"
    "                                     прочитать диск один раз и перечислить тома NTFS,\n"
    "                                     подтвержденные загрузочными секторами и записями $MFT,\n"
    "                                     с параметром --boot, --mft или --record, по которому\n"
    "                                     каждый из них открывают analyze и restore\n"
    "  view DISK LBA [--as hex|partition|ntfs-boot|fat-boot|fat16|fat32|fat-dir] [--lang ru|en]\n"
    "                                     сектор в одном из представлений просмотрщика, с панелями\n"
    "                                     положения\n"
    "  view DISK (--boot LBA | --mft LBA | --record-lba LBA) --record N [--lang ru|en]\n"
    "                                     запись MFT номер N виртуального диска, построенного как\n"
    "                                     в vdisk\n"
    "  analyze (LETTER | IMAGE) [параметры]\n"
    "                                     анализ тома NTFS: все файлы и папки, с пометкой удаленных\n"
    "                                     и потерянных, в виде дерева папок, строк JSON или файла\n"
    "                                     bodyfile (параметры перечислены в salvage help analyze)\n"
    "  restore (LETTER | IMAGE) --to FOLDER (--all | --deleted | --path P | --folder P | --pattern N)...\n"
    "          [--full] [параметры]       восстановить файлы тома NTFS в FOLDER: проверочное\n"
    "                                     восстановление небольших файлов из одного фрагмента или,\n"
    "                                     с --full, всех файлов целиком (параметры перечислены\n"
    "                                     в salvage restore --help)\n"
    "  consult --name N --email E --description TEXT [--lang ru|en]\n"
    "                                     запросить у лаборатории бесплатную консультацию; к запросу\n"
    "                                     прилагается состав дисков (сервер: QUENZAR_SERVER)\n"
    "  order (LETTER | IMAGE) --name N --email E --tariff 1-4 [--write-only] [параметры]\n"
    "                                     проанализировать том, записать заказ на восстановление\n"
    "                                     QuenzarSalvage.bin и отправить его в лабораторию\n"
    "                                     (параметры перечислены в salvage order --help)\n"
    "\n"
    "read, scan, analyze и restore принимают --retries N: сколько еще раз читать сектор, который не\n"
    "прочитался, прежде чем считать его сбойным (от 0 до 99, по умолчанию 1). Сбойный сектор за время\n"
    "работы повторно не читается, а длинная сбойная область перепрыгивается и дочитывается с обоих\n"
    "концов.\n"
    "\n"
    "salvage help COMMAND (или salvage COMMAND --help) выводит справку по команде, salvage --version -\n"
    "версию программы.\n"
    "\n"
    "коды завершения:\n"
    "  0    выполнено\n"
    "  1    выполнено с ошибками (не удалось прочитать или записать файлы или записи) или отказано\n"
    "       (нет такого диска или тома, цель на читаемом диске, ничего не найдено)\n"
    "  2    неверный вызов\n"
    "  130  прервано по Ctrl+C (143 - по запросу завершения); начатое удаляется\n",
    "usage: salvage [--image PATH]... [--sector-size 512|4096] COMMAND [ARGUMENTS]\n"
    "\n"
    "Disks are the images given with --image (disk 0, 1, ... in order), else the images listed in\n"
    "QUENZAR_DISK_IMAGES (separated by ';'), else this machine's own disks. Nothing is ever written\n"
    "to a disk, except by hide and unhide with --yes.\n"
    "\n"
    "A disk's LBAs count its own sectors: a device reports their size (512 or 4,096 bytes); an\n"
    "image's is read from what it holds (a GPT header at LBA 1, a boot sector at LBA 0, the partition\n"
    "table), else 512. --sector-size 512|4096 gives it for every image instead.\n"
    "\n"
    "commands:\n"
    "  probe                              what the disk layer sees on every disk, with the size of\n"
    "                                     its sectors and how it was decided\n"
    "  read DISK LBA [COUNT] [--hex] [--no-unmask] [--retries N]\n"
    "                                     COUNT sectors of the disk's size (512 or 4,096 bytes;\n"
    "                                     default 1) from LBA, unmasked by the sector-mask rule, to\n"
    "                                     standard output as raw bytes (or as a hex dump with --hex)\n"
    "  disks [--lang ru|en]               the inventory screen: disks, partitions, drive letters\n"
    "  hide DISK --yes [--lang ru|en]     hide a disk from Windows (LBA 0 to 3 saved at LBA 58 to 61,\n"
    "                                     LBA 0 marked); without --yes only the checks are made;\n"
    "                                     only disks of 512-byte sectors can be hidden\n"
    "  unhide DISK --yes [--lang ru|en]   write the saved LBA 58 to 61 back to LBA 0 to 3\n"
    "  vdisk DISK (--boot LBA | --mft LBA | --record LBA) [--lang ru|en]\n"
    "                                     model a virtual disk (an NTFS volume no partition table\n"
    "                                     describes) from its boot sector, its $MFT or any FILE\n"
    "                                     record of the $MFT's first fragment\n"
    "  scan (DISK | IMAGE) [--from LBA] [--to LBA] [--retries N] [--lang ru|en]\n"
    "                                     read the disk once and list the NTFS volumes its boot\n"
    "                                     sectors and $MFT records prove, with the --boot, --mft or\n"
    "                                     --record that gives each to analyze and restore\n"
    "  view DISK LBA [--as hex|partition|ntfs-boot|fat-boot|fat16|fat32|fat-dir] [--lang ru|en]\n"
    "                                     a sector in one of the viewer's presentations, with the\n"
    "                                     position panels\n"
    "  view DISK (--boot LBA | --mft LBA | --record-lba LBA) --record N [--lang ru|en]\n"
    "                                     MFT record N of the virtual disk modelled as by vdisk\n"
    "  analyze (LETTER | IMAGE) [options] analyse an NTFS volume: every file and folder, deleted\n"
    "                                     and lost ones marked, as a folder tree, JSON lines or a\n"
    "                                     body file (salvage help analyze lists its options)\n"
    "  restore (LETTER | IMAGE) --to FOLDER (--all | --deleted | --path P | --folder P | --pattern N)...\n"
    "          [--full] [options]         restore files of an NTFS volume into FOLDER: a test restore\n"
    "                                     of small one-fragment files, or every file whole with --full\n"
    "                                     (salvage restore --help lists its options)\n"
    "  consult --name N --email E --description TEXT [--lang ru|en]\n"
    "                                     ask the laboratory for a free consultation; the inventory\n"
    "                                     of the disks goes with it (server: QUENZAR_SERVER)\n"
    "  order (LETTER | IMAGE) --name N --email E --tariff 1-4 [--write-only] [options]\n"
    "                                     analyse the volume, write the recovery order\n"
    "                                     QuenzarSalvage.bin and send it to the laboratory\n"
    "                                     (salvage order --help lists its options)\n"
    "\n"
    "read, scan, analyze and restore take --retries N: how many more times a sector that does not\n"
    "read is read before it counts as bad (0 to 99, default 1). A bad sector is not read again\n"
    "in the run, and a long bad area is jumped over and read back from its two ends.\n"
    "\n"
    "salvage help COMMAND (or salvage COMMAND --help) shows a command's own help; salvage --version\n"
    "its version.\n"
    "\n"
    "exit codes:\n"
    "  0    done\n"
    "  1    done with errors (files or records that could not be read or written), or refused\n"
    "       (no such disk or volume, a target on what is read, nothing found)\n"
    "  2    wrong usage\n"
    "  130  stopped by Ctrl+C (143: by a termination request); what was begun is removed\n"};

// The commands by their words, for the dispatch, for "help COMMAND" and for the nearest word to a
// mistyped one.
struct Command {
    std::string_view word;
    int (*run)(quenzar::platform::DiskSystem&, const quenzar::cli::Arguments&);
};
constexpr Command kCommands[] = {
    {"probe", quenzar::cli::runProbe},     {"read", quenzar::cli::runRead},       {"disks", quenzar::cli::runDisks},
    {"hide", quenzar::cli::runHide},       {"unhide", quenzar::cli::runUnhide},   {"vdisk", quenzar::cli::runVdisk},
    {"scan", quenzar::cli::runScan},       {"analyze", quenzar::cli::runAnalyze}, {"restore", quenzar::cli::runRestore},
    {"view", quenzar::cli::runView},       {"consult", quenzar::cli::runConsult}, {"order", quenzar::cli::runOrder},
};

const Command* findCommand(std::string_view word) {
    for (const Command& command : kCommands) {
        if (command.word == word) return &command;
    }
    return nullptr;
}

constexpr quenzar::text::TextPair kUnknownCommand{"неизвестная команда \"%s\"", "unknown command \"%s\""};
constexpr quenzar::text::TextPair kMeantCommand{"; может быть, %s?", "; did you mean %s?"};
constexpr quenzar::text::TextPair kMissingCommand{"не указана команда", "missing command"};
constexpr quenzar::text::TextPair kTooManyImages{"можно подключить не более %d образов дисков",
                                                 "at most %d disk images can be attached"};

// The problem of an unknown command word, with the nearest command when one is near.
std::string unknownCommandProblem(const std::string& word, quenzar::text::Language language) {
    using namespace quenzar::cli;
    std::vector<char> text(word.size() * 4 + 256);
    std::snprintf(text.data(), text.size(), textIn(language, kUnknownCommand).c_str(), terminalSafe(word).c_str());
    std::string problem = text.data();
    const std::string_view near = nearestOption(
        word, {"probe", "read", "disks", "hide", "unhide", "vdisk", "scan", "analyze", "restore", "view", "consult", "order"});
    if (!near.empty()) {
        std::snprintf(text.data(), text.size(), textIn(language, kMeantCommand).c_str(), std::string(near).c_str());
        problem += text.data();
    }
    return problem;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quenzar;
    std::vector<std::string> images;
    cli::Arguments rest;
    cli::Arguments languageArgs;  // a --lang given before the command word goes to the command
    const text::Language language = cli::languageOfArguments(cli::Arguments(argv + 1, argv + argc));
    // --help and --version before the command word are the program's; after it, the command's own.
    for (int i = 1; i < argc; ++i) {
        if (rest.empty() && std::strcmp(argv[i], "--image") == 0) {
            if (i + 1 >= argc) return cli::usageError("", cli::missingValueProblem("--image", language), language);
            images.emplace_back(argv[++i]);
        } else if (rest.empty() && std::strcmp(argv[i], "--sector-size") == 0) {
            // The same size for every image, wherever it comes from (--image, QUENZAR_DISK_IMAGES,
            // the image argument of a command); the machine's devices report their own.
            const std::string given = i + 1 < argc ? argv[++i] : "";
            const auto bytesPerSector = cli::parseUnsigned(given);
            if (!bytesPerSector || !platform::isGivableSectorSize(*bytesPerSector)) {
                cli::printIn(stderr, language, cli::texts::kSectorSizeUsage, cli::terminalSafe(given).c_str());
                return cli::kExitUsage;
            }
            platform::setGivenImageSectorSize(static_cast<std::uint32_t>(*bytesPerSector));
        } else if (rest.empty() && std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc &&
                   cli::parseLanguage(argv[i + 1])) {
            languageArgs = {argv[i], argv[i + 1]};
            ++i;
        } else if (rest.empty() && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
            cli::printIn(stdout, language, kUsage);
            return cli::kExitDone;
        } else if (rest.empty() && (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0)) {
            std::printf("salvage %s\n", QUENZAR_VERSION_TEXT);
            return cli::kExitDone;
        } else if (rest.empty() && argv[i][0] == '-' && argv[i][1] != '\0') {
            return cli::usageError(
                "", cli::unknownOptionProblem(argv[i], {"--image", "--sector-size", "--lang", "--help", "--version"}, language),
                language);
        } else {
            rest.emplace_back(argv[i]);
        }
    }
    if (rest.empty()) return cli::usageError("", cli::textIn(language, kMissingCommand), language);
    if (images.size() > static_cast<std::size_t>(platform::kMaxDisks)) {
        std::vector<char> text(256);
        std::snprintf(text.data(), text.size(), cli::textIn(language, kTooManyImages).c_str(), platform::kMaxDisks);
        return cli::usageError("", text.data(), language);
    }

    // "help COMMAND" is "COMMAND --help"; "help" alone the program's own help.
    if (rest.front() == "help") {
        if (rest.size() == 1) {
            cli::printIn(stdout, language, kUsage);
            return cli::kExitDone;
        }
        const Command* command = findCommand(rest[1]);
        if (command == nullptr) return cli::usageError("", unknownCommandProblem(rest[1], language), language);
        platform::ImageDiskSystem none({});
        cli::Arguments helpArgs{"--help"};
        helpArgs.insert(helpArgs.end(), languageArgs.begin(), languageArgs.end());
        for (std::size_t i = 2; i + 1 < rest.size(); ++i) {
            if (rest[i] == "--lang") helpArgs.insert(helpArgs.end(), {rest[i], rest[i + 1]});
        }
        return command->run(none, helpArgs);
    }
    const Command* command = findCommand(rest.front());
    if (command == nullptr) return cli::usageError("", unknownCommandProblem(rest.front(), language), language);

    for (const std::string& image : images) {
        if (!cli::isImageSource(image, "salvage", language)) return cli::kExitFailed;
    }

    std::unique_ptr<platform::DiskSystem> disks =
        images.empty() ? platform::makeDiskSystemFromEnvironment()
                       : std::make_unique<platform::ImageDiskSystem>(images);
    cli::Arguments args(rest.begin() + 1, rest.end());
    args.insert(args.end(), languageArgs.begin(), languageArgs.end());
    return command->run(*disks, args);
}
