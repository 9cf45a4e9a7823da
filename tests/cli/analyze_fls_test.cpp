// salvage analyze as a practitioner runs it, checked against The Sleuth Kit on the same volumes:
// by default it lists every file and folder fls -r lists, deleted ones and system files too; its
// body file has the lines fls -m writes, the " ($FILE_NAME)" ones among them; its JSON times are
// those istat prints. Standard output carries the result only, and nothing is left in the folder
// it runs in.
//
// The differences allowed, each one a rule of the analysis or a quirk of fls:
//   - the volume's own files (records 1 to 15 but the root folder, whatever lies under $Extend,
//     Windows' two files in "System Volume Information") are not listed; the $MFT is;
//   - files whose folder is gone are listed under their lost folder, where fls puts them under its
//     virtual $OrphanFiles; neither is compared;
//   - a file of several names (hard links) is listed once, under one of them;
//   - a named stream is no entry of its own in the JSON lines but one of its file's "streams";
//   - the tree, as the tree window, leaves out empty files, which hold nothing to restore;
//   - the body file's UID is 0 where $STANDARD_INFORMATION has the older 48-byte form, which holds
//     no owner: fls prints there the first bytes of the attribute that follows;
//   - a time of 0 (mkntfs leaves the $MFT's so) is 0 in the body file, where fls wraps it round to
//     3373865674 (2076).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "recovery/search_filter.h"
#include "support/fixture_manifest.h"
#include "support/temp_folder.h"
#include "support/windows_images.h"

namespace quenzar::cli {
namespace {

namespace ts = quenzar::testsupport;
namespace fs = std::filesystem;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One volume to compare: an image and where its NTFS volume starts.
struct Volume {
    std::string image;
    std::uint64_t startLba = 0;
    std::string volumeOption;  // the --volume of the image, empty for the first
};

// What salvage analyze wrote on each output, run from an empty folder of its own.
struct Analysed {
    std::string out;
    std::string err;
    int exitCode = -1;
    bool leftFiles = false;  // something stayed in the folder it ran in
};

class AnalyzeAsFls : public testing::Test {
protected:
    Analysed analyze(const std::string& arguments) const {
        const fs::path here = folder_.path() / "here";
        fs::create_directories(here);
        const fs::path err = folder_.path() / "stderr.txt";
        Analysed run;
        run.out = ts::runCommand("cd '" + here.string() + "' && '" + QUENZAR_SALVAGE_EXE + "' analyze " + arguments +
                                     " 2>'" + err.string() + "'",
                                 &run.exitCode);
        run.err = readFile(err);
        run.leftFiles = !fs::is_empty(here);
        fs::remove_all(here);
        return run;
    }

    Volume fixture(const std::string& name) const {
        const ts::ImageFacts& image = manifest_.image(name);
        return {image.path(ts::fixtureDir()), image.partition(0)->startLba, ""};
    }

    // The Windows-made image with a named stream, deleted files and a lost folder.
    Volume windowsVolume() const {
        const std::string image = ts::unpackWindowsImage(folder_, "7-ntfs-undel.dd");
        return {image, 0, ""};
    }

    ts::Manifest manifest_ = ts::Manifest::loadFromDir(ts::fixtureDir());
    ts::TempFolder folder_;
};

// Whether fls names one of the volume's own files, which the analysis never lists.
bool isVolumesOwn(const std::string& path, std::uint64_t record) {
    if (record < 16) return record != 0 && record != 5;
    return path.starts_with("$Extend/") || path == "System Volume Information/MountPointManagerRemoteDatabase" ||
           path == "System Volume Information/tracking.log";
}

// One name of `fls -r -p`: "r/r * 97-128-2:\tpath".
struct FlsName {
    std::uint64_t record = 0;
    bool folder = false;
    bool deleted = false;
    std::string path;
};

// The names fls lists that the analysis lists too (see the differences above); named streams
// apart, as "path:stream".
void listWithFls(const Volume& volume, std::vector<FlsName>& names, std::set<std::string>& streams) {
    int exitCode = -1;
    const std::string out =
        ts::runCommand("fls -r -p -o " + std::to_string(volume.startLba) + " '" + volume.image + "'", &exitCode);
    ASSERT_EQ(exitCode, 0) << out;
    for (const std::string& line : split(out, '\n')) {
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        std::istringstream head(line.substr(0, tab));
        std::string type, token;
        head >> type;
        FlsName name;
        name.path = line.substr(tab + 1);
        while (head >> token) {
            if (token == "*") {
                name.deleted = true;
            } else {
                name.record = std::stoull(token.substr(0, token.find_first_of("-:")));
            }
        }
        name.folder = type.ends_with("d");
        const bool virtualEntry = type.starts_with("V");
        const bool nameOnly = type.ends_with("-");  // a name a folder index keeps without its record
        if (virtualEntry || nameOnly || name.path.starts_with("$OrphanFiles/") || isVolumesOwn(name.path, name.record)) {
            continue;
        }
        if (name.path.find(':') != std::string::npos) {
            streams.insert(name.path);
            continue;
        }
        names.push_back(name);
    }
}

// The JSON lines as tab-separated facts, read by a real JSON parser (python3's): path, record,
// deleted, folder, and the named streams as "path:stream".
struct JsonName {
    std::string path;
    std::uint64_t record = 0;
    bool deleted = false;
    bool folder = false;
    std::uint64_t size = 0;
};

void readJson(const fs::path& file, std::vector<JsonName>& names, std::set<std::string>& streams) {
    int exitCode = -1;
    const std::string facts = ts::runCommand(
        "python3 -c 'import json, sys\n"
        "lines = open(sys.argv[1], encoding=\"utf-8\").read().splitlines()\n"
        "assert list(json.loads(lines[0])) == [\"volume\"]\n"
        "for line in lines[1:]:\n"
        "    o = json.loads(line)\n"
        "    print(\"\\t\".join(str(x) for x in (o[\"path\"], o[\"record\"], o[\"deleted\"], o[\"folder\"], o[\"size\"])))\n"
        "    for s in o[\"streams\"]: print(\"stream\\t\" + o[\"path\"] + \":\" + s[\"name\"])' '" +
            file.string() + "'",
        &exitCode);
    ASSERT_EQ(exitCode, 0) << facts;
    for (const std::string& line : split(facts, '\n')) {
        const std::vector<std::string> fields = split(line, '\t');
        if (fields[0] == "stream") {
            streams.insert(fields[1]);
            continue;
        }
        ASSERT_EQ(fields.size(), 5u) << line;
        names.push_back({fields[0], std::stoull(fields[1]), fields[2] == "True", fields[3] == "True", std::stoull(fields[4])});
    }
}

// Files under a lost folder: fls has them under $OrphanFiles.
bool underLostFolder(const std::string& path) { return path.starts_with("Lost folder "); }

TEST_F(AnalyzeAsFls, DefaultListingHoldsEveryNameFlsLists) {
    for (const Volume& volume : {fixture("mbr.img"), fixture("world-names.img"), fixture("lba0-ntfs.img"),
                                 fixture("long-names.img"), windowsVolume()}) {
        SCOPED_TRACE(volume.image);
        ASSERT_FALSE(volume.image.empty());
        std::vector<FlsName> flsNames;
        std::set<std::string> flsStreams;
        listWithFls(volume, flsNames, flsStreams);

        const Analysed json = analyze("'" + volume.image + "' --json");
        ASSERT_EQ(json.exitCode, 0) << json.err;
        EXPECT_FALSE(json.leftFiles);
        const fs::path jsonFile = folder_.path() / "files.json";
        std::ofstream(jsonFile, std::ios::binary) << json.out;
        std::vector<JsonName> listed;
        std::set<std::string> streams;
        readJson(jsonFile, listed, streams);

        std::map<std::uint64_t, std::vector<const FlsName*>> namesOfRecord;
        for (const FlsName& name : flsNames) namesOfRecord[name.record].push_back(&name);
        std::set<std::uint64_t> records;
        for (const JsonName& entry : listed) {
            SCOPED_TRACE(entry.path);
            EXPECT_TRUE(records.insert(entry.record).second) << "listed twice";
            if (underLostFolder(entry.path)) continue;
            const auto found = namesOfRecord.find(entry.record);
            ASSERT_NE(found, namesOfRecord.end()) << "record " << entry.record << " unknown to fls";
            const auto name = std::find_if(found->second.begin(), found->second.end(),
                                           [&](const FlsName* n) { return n->path == entry.path; });
            ASSERT_NE(name, found->second.end()) << "fls names record " << entry.record << " " << found->second[0]->path;
            EXPECT_EQ(entry.deleted, (*name)->deleted);
            EXPECT_EQ(entry.folder, (*name)->folder);
        }
        for (const auto& [record, names] : namesOfRecord) {
            EXPECT_TRUE(records.count(record)) << names[0]->path << " is not listed";
        }
        EXPECT_EQ(streams, flsStreams);

        // The tree shows the same on standard output, and only the tree.
        const Analysed tree = analyze("'" + volume.image + "' --lang en");
        ASSERT_EQ(tree.exitCode, 0) << tree.err;
        EXPECT_FALSE(tree.leftFiles);
        EXPECT_TRUE(tree.out.starts_with("\nDisk ") || tree.out.starts_with("\nRegion ")) << tree.out;
        for (const char* statistics : {"MFT records", "folders ", "found by the filter", "volume "}) {
            EXPECT_EQ(tree.out.find(statistics), std::string::npos) << statistics;
            EXPECT_NE(tree.err.find(statistics), std::string::npos) << statistics;
        }
        std::size_t deletedMarks = 0;
        for (std::size_t at = tree.out.find("  [deleted]\n"); at != std::string::npos; at = tree.out.find("  [deleted]\n", at + 1)) {
            ++deletedMarks;
        }
        EXPECT_EQ(deletedMarks, static_cast<std::size_t>(std::count_if(listed.begin(), listed.end(), [](const JsonName& e) {
                                    return e.deleted && (e.folder || e.size != 0);
                                })));
    }
}

// The body file against fls -m, line for line: the " ($FILE_NAME)" lines with their attribute's
// size and times, the "record-type-instance" field, the mode strings of files, folders and deleted
// names, the named streams.
TEST_F(AnalyzeAsFls, BodyFileHasTheLinesOfFlsM) {
    struct Case {
        Volume volume;
        bool shortStandardInformation;  // ntfs-3g writes the 48-byte form: no owner in it
    };
    for (const Case& c : {Case{fixture("mbr.img"), true}, Case{fixture("world-names.img"), true},
                          Case{windowsVolume(), false}}) {
        SCOPED_TRACE(c.volume.image);
        ASSERT_FALSE(c.volume.image.empty());
        int exitCode = -1;
        const std::string fls = ts::runCommand(
            "fls -r -m / -o " + std::to_string(c.volume.startLba) + " '" + c.volume.image + "'", &exitCode);
        ASSERT_EQ(exitCode, 0);
        const Analysed body = analyze("'" + c.volume.image + "' --bodyfile");
        ASSERT_EQ(exitCode, 0) << body.err;
        EXPECT_FALSE(body.leftFiles);
        ASSERT_TRUE(body.out.starts_with("# volume offset_bytes=" + std::to_string(c.volume.startLba * 512) +
                                         " start_lba=" + std::to_string(c.volume.startLba) + " sector_size=512 "))
            << body.out.substr(0, 200);

        // The UID field apart where fls reads it past the attribute.
        const auto comparable = [&](const std::string& line) {
            std::vector<std::string> fields = split(line, '|');
            if (c.shortStandardInformation && fields.size() == 11) fields[4] = "UID";
            for (std::size_t i = 7; i < fields.size(); ++i) {
                if (fields[i] == "3373865674") fields[i] = "0";
            }
            std::string joined;
            for (const std::string& field : fields) joined += (joined.empty() ? "" : "|") + field;
            return joined;
        };
        std::multiset<std::string> expected, written;
        for (const std::string& line : split(fls, '\n')) {
            const std::vector<std::string> fields = split(line, '|');
            ASSERT_EQ(fields.size(), 11u) << line;
            std::string path = fields[1].substr(1);
            path = path.substr(0, path.find(" ($FILE_NAME)"));
            path = path.substr(0, path.find(" (deleted)"));
            path = path.substr(0, path.find(':'));
            const std::uint64_t record = std::stoull(fields[2]);
            if (path.starts_with("$OrphanFiles") || isVolumesOwn(path, record)) continue;
            expected.insert(comparable(line));
        }
        for (const std::string& line : split(body.out.substr(body.out.find('\n') + 1), '\n')) {
            if (underLostFolder(line.substr(3))) continue;
            written.insert(comparable(line));
        }
        EXPECT_EQ(written, expected);

        // mactime makes the timeline of it, passing over the volume's line.
        const fs::path bodyFile = folder_.path() / "body.txt";
        std::ofstream(bodyFile, std::ios::binary) << body.out;
        const std::string timeline = ts::runCommand("TZ=UTC mactime -b '" + bodyFile.string() + "' -d -y 2>&1", &exitCode);
        EXPECT_EQ(exitCode, 0) << timeline;
        EXPECT_EQ(timeline.find("volume"), std::string::npos);
        EXPECT_NE(timeline.find(" ($FILE_NAME)"), std::string::npos);
    }
}

// The first JSON line gives where the volume lies and its units as fsstat reads them; each
// object's two sets of times are those istat prints of $STANDARD_INFORMATION and $FILE_NAME.
TEST_F(AnalyzeAsFls, JsonVolumeAndTimesAreThoseOfIstat) {
    const Volume volume = fixture("mbr.img");
    const Analysed json = analyze("'" + volume.image + "' --json");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::string offset = " -o " + std::to_string(volume.startLba) + " '" + volume.image + "' ";

    const std::string fsstat = ts::runCommand("fsstat" + offset);
    const auto fsstatValue = [&](const std::string& key) {
        const std::size_t at = fsstat.find(key);
        return at == std::string::npos ? std::string("?") : std::to_string(std::stoull(fsstat.substr(at + key.size())));
    };
    EXPECT_EQ(json.out.substr(0, json.out.find('\n')),
              "{\"volume\":{\"offset_bytes\":" + std::to_string(volume.startLba * 512) +
                  ",\"start_lba\":" + std::to_string(volume.startLba) + ",\"sector_size\":" + fsstatValue("Sector Size: ") +
                  ",\"cluster_size\":" + fsstatValue("Cluster Size: ") + ",\"record_size\":" +
                  fsstatValue("Size of MFT Entries: ") + "}}");

    const fs::path jsonFile = folder_.path() / "files.json";
    std::ofstream(jsonFile, std::ios::binary) << json.out;
    for (const char* path : {"Documents/readme.txt", "Media/fragmented-deleted.bin", "OldProjects",
                             "Documents/Reports/2023/Q1/a+b.txt"}) {
        SCOPED_TRACE(path);
        const ts::EntryFacts& entry = *manifest_.image("mbr.img").entry(0, path);
        // The times as "YYYY-MM-DD HH:MM:SS.fffffff": istat's nine digits of fractions cut to seven.
        int exitCode = -1;
        const std::string ours = ts::runCommand(
            "python3 -c 'import json, sys\n"
            "for line in open(sys.argv[1], encoding=\"utf-8\").read().splitlines()[1:]:\n"
            "    o = json.loads(line)\n"
            "    if o[\"path\"] != sys.argv[2]: continue\n"
            "    for times in (o, o[\"file_name\"]):\n"
            "        for k in (\"created\", \"modified\", \"mft_modified\", \"accessed\"):\n"
            "            print(times[k].replace(\"T\", \" \")[:27])' '" +
                jsonFile.string() + "' '" + path + "'",
            &exitCode);
        ASSERT_EQ(exitCode, 0) << ours;
        std::string theirs;
        const std::string istat = ts::runCommand("istat -z UTC" + offset + std::to_string(entry.record));
        for (const std::string& line : split(istat, '\n')) {
            for (const char* key : {"Created:\t", "File Modified:\t", "MFT Modified:\t", "Accessed:\t"}) {
                if (line.starts_with(key)) theirs += line.substr(std::string(key).size(), 27) + "\n";
            }
        }
        // istat prints a file's $FILE_NAME attributes in the record's order; the JSON gives the
        // long name's, which comes first on these volumes.
        EXPECT_EQ(ours, theirs.substr(0, ours.size()));
        EXPECT_EQ(std::count(ours.begin(), ours.end(), '\n'), 8);
    }
}

// Each option narrows the default listing down to the files it names, and nothing else: the
// expected files are those of fls whose facts fit the option.
TEST_F(AnalyzeAsFls, OptionsNarrowTheListingDown) {
    const Volume volume = fixture("mbr.img");
    std::vector<FlsName> flsNames;
    std::set<std::string> flsStreams;
    listWithFls(volume, flsNames, flsStreams);
    const auto nameOf = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    const auto extensionOf = [&](const std::string& path) {
        const std::string name = nameOf(path);
        const std::size_t dot = name.rfind('.');
        std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1, 3);
        for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return ext;
    };
    struct Case {
        const char* options;
        std::function<bool(const FlsName&)> keeps;
    };
    const Case cases[] = {
        {"--only-deleted", [](const FlsName& n) { return n.deleted; }},
        {"--deleted --only-deleted", [](const FlsName& n) { return n.deleted; }},
        {"--in-use-only", [](const FlsName& n) { return !n.deleted; }},
        {"--types xls,jpg", [&](const FlsName& n) { return extensionOf(n.path) == "xls" || extensionOf(n.path) == "jpg"; }},
        {"--ext bin --ext VHD", [&](const FlsName& n) { return extensionOf(n.path) == "bin" || extensionOf(n.path) == "vhd"; }},
        {"--types xls --ext txt --in-use-only",
         [&](const FlsName& n) { return !n.deleted && (extensionOf(n.path) == "xls" || extensionOf(n.path) == "txt"); }},
        {"--prefix Mountain --prefix deep", [&](const FlsName& n) {
             return nameOf(n.path).starts_with("Mountain") || nameOf(n.path).starts_with("deep");
         }},
        {"--no-system --all-files", [&](const FlsName& n) {
             return !recovery::isSystemExtension(recovery::normaliseUserExtension(extensionOf(n.path)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::set<std::string> expected;
        for (const FlsName& name : flsNames) {
            if (!name.folder && c.keeps(name)) expected.insert(name.path);
        }
        const Analysed json = analyze("'" + volume.image + "' --json " + c.options);
        ASSERT_EQ(json.exitCode, 0) << json.err;
        const fs::path jsonFile = folder_.path() / "files.json";
        std::ofstream(jsonFile, std::ios::binary) << json.out;
        std::vector<JsonName> listed;
        std::set<std::string> streams;
        readJson(jsonFile, listed, streams);
        std::set<std::string> files;
        for (const JsonName& entry : listed) {
            if (!entry.folder && !underLostFolder(entry.path)) files.insert(entry.path);
        }
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(files, expected);
    }
}

// A mistyped command says in one line what is wrong, and in a second where the help is; exit code
// 2, nothing on standard output, nothing read or written.
TEST_F(AnalyzeAsFls, MistypedCommandsNameTheirProblem) {
    const std::string image = "'" + fixture("mbr.img").image + "'";
    struct Case {
        std::string arguments;
        std::string problem;
    };
    const Case cases[] = {
        {"--lang en", "salvage analyze: missing the volume (a drive letter or a disk image)"},
        {image + " --delted", "salvage analyze: unknown option --delted; did you mean --deleted?"},
        {image + " --json --bodyfile", "salvage analyze: --json and --bodyfile cannot be given together"},
        {image + " --in-use-only --only-deleted",
         "salvage analyze: --in-use-only and --only-deleted cannot be given together"},
        {image + " --prefix a --types doc", "salvage analyze: --prefix and --types cannot be given together"},
        {image + " --types", "salvage analyze: --types needs a value"},
        {image + " --types --json", "salvage analyze: --types needs a value"},
        {image + " --listing-to", "salvage analyze: --listing-to needs a value"},
        {image + " --volume x", "salvage analyze: --volume: \"x\" is not a valid value"},
        {image + " other.img", "salvage analyze: unexpected argument \"other.img\""},
        {image + " --mft 32 --boot 2048", "salvage analyze: --mft and --boot cannot be given together"},
        {"D --mft 32", "salvage analyze: --mft and D cannot be given together"},
        {image + " --lang ru --jsn", ts::utf8(u8"salvage analyze: неизвестный параметр --jsn; может быть, --json?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Analysed run = analyze(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.leftFiles);
        const std::vector<std::string> lines = split(run.err, '\n');
        ASSERT_EQ(lines.size(), 2u) << run.err;
        EXPECT_EQ(lines[0], c.problem);
        EXPECT_TRUE(lines[1].ends_with("salvage analyze --help")) << lines[1];
    }
    // An extension the catalogue lacks is named with the way to search for it.
    const Analysed unknown = analyze(image + " --types doc,txt --lang en");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, "salvage analyze: \"txt\" is not in the catalogue; use --ext for it\n");
}

// --listing writes QuenzarSalvage.txt into the current folder, --listing-to into the folder it
// names (made when missing); in code page 1251 with CR LF line ends. No work file is written,
// neither in the current folder nor in a --work-dir, which older scripts may still give.
TEST_F(AnalyzeAsFls, ListingGoesWhereAskedAndNothingElseStays) {
    const Volume volume = fixture("mbr.img");
    const fs::path here = folder_.path() / "here";
    int exitCode = -1;
    fs::create_directories(here);
    ts::runCommand("cd '" + here.string() + "' && '" + QUENZAR_SALVAGE_EXE + "' analyze '" + volume.image +
                       "' --listing --no-tree 2>/dev/null",
                   &exitCode);
    EXPECT_EQ(exitCode, 0);
    std::vector<std::string> left;
    for (const auto& item : fs::directory_iterator(here)) left.push_back(item.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"QuenzarSalvage.txt"});
    const std::string listing = readFile(here / "QuenzarSalvage.txt");
    EXPECT_NE(listing.find("\r\n"), std::string::npos);
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), std::count(listing.begin(), listing.end(), '\r'));
    // "Документы" in code page 1251.
    EXPECT_NE(listing.find("\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2\xFB"), std::string::npos);

    fs::remove_all(here);
    const fs::path elsewhere = folder_.path() / "listings" / "new";
    const fs::path work = folder_.path() / "work";
    const Analysed run = analyze("'" + volume.image + "' --listing-to '" + elsewhere.string() + "' --work-dir '" +
                                 work.string() + "' --no-tree");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.leftFiles);
    EXPECT_EQ(readFile(elsewhere / "QuenzarSalvage.txt"), listing);
    EXPECT_FALSE(fs::exists(work));
    EXPECT_EQ(run.err.find("~DI_Tmp.tmp"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quenzar::cli
