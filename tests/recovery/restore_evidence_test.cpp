// salvage restore as evidence, run as a user types it on the fixture disk: the files written are
// what The Sleuth Kit's icat reads, the manifest's digests are md5sum's and sha256sum's of the
// written files, the files carry the times istat shows, a second restore leaves the first one's
// files as they were, a dry run writes nothing, standard output holds only the written files and
// nothing is left in the current folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture_manifest.h"
#include "support/restored_files.h"
#include "support/temp_folder.h"

namespace quenzar::recovery {
namespace {

using testsupport::runCommand;
using testsupport::TempFolder;

// One line of the manifest split into its fields, RFC 4180 quotes undone.
std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The manifest's lines after its header, by the path written.
std::map<std::string, std::vector<std::string>> manifestLines(const std::filesystem::path& file) {
    std::map<std::string, std::vector<std::string>> lines;
    std::istringstream text(runCommand("cat '" + file.string() + "'"));
    std::string line;
    std::getline(text, line);
    EXPECT_EQ(line, "path_written,path_on_volume,record,sequence,size,md5,sha256,deleted,intact,state\r");
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields = csvFields(line);
        EXPECT_EQ(fields.size(), 10u) << line;
        lines[fields[0]] = std::move(fields);
    }
    return lines;
}

std::set<std::string> linesOf(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

// The modification and access times of a file, "seconds.nanoseconds", before anything reads it.
std::pair<std::string, std::string> timesOf(const std::filesystem::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    auto text = [](const timespec& t) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%lld.%09ld", static_cast<long long>(t.tv_sec), t.tv_nsec);
        return std::string(buffer);
    };
    return {text(info.st_mtim), text(info.st_atim)};
}

// istat's "File Modified" and "Accessed" of $STANDARD_INFORMATION as the same text.
std::pair<std::string, std::string> istatTimes(const std::string& image, std::uint64_t offsetSectors,
                                               std::uint64_t record) {
    const std::string command = "istat -o " + std::to_string(offsetSectors) + " '" + image + "' " + std::to_string(record) +
                                " | sed -n '/STANDARD_INFORMATION/,/FILE_NAME/p' | grep -E '^(File Modified|Accessed):' |"
                                " sed 's/^[^:]*:\\t//; s/ (UTC)//' | while read d t; do date -u -d \"$d $t\" +%s.%N; done";
    std::istringstream out(runCommand(command));
    std::pair<std::string, std::string> times;
    std::getline(out, times.first);
    std::getline(out, times.second);
    return times;
}

class RestoreEvidenceTest : public testing::Test {
protected:
    void SetUp() override {
        manifest_ = testsupport::Manifest::loadFromDir(testsupport::fixtureDir());
        facts_ = &manifest_.image("mbr.img");
        image_ = facts_->path(testsupport::fixtureDir());
        // Run from an empty folder of its own, to see that nothing is left in the current folder.
        std::filesystem::create_directory(folder_.path() / "cwd");
    }

    // Runs salvage restore from the empty folder; stdout and stderr apart.
    std::string restore(const std::string& arguments, int* exitCode, std::string* errors = nullptr) {
        const std::string err = (folder_.path() / "stderr.txt").string();
        const std::string out = runCommand("cd '" + (folder_.path() / "cwd").string() + "' && '" + QUENZAR_SALVAGE_EXE +
                                               "' restore '" + image_ + "' --lang en " + arguments + " 2>'" + err + "'",
                                           exitCode);
        if (errors != nullptr) *errors = runCommand("cat '" + err + "'");
        return out;
    }

    testsupport::Manifest manifest_;
    const testsupport::ImageFacts* facts_ = nullptr;
    std::string image_;
    TempFolder folder_;
};

TEST_F(RestoreEvidenceTest, FilesManifestAndTimesAreWhatTheSleuthKitReads) {
    const auto target = folder_.path() / "out";
    int exitCode = -1;
    std::string errors;
    const std::string out = restore("--folder Documents --to '" + target.string() + "'", &exitCode, &errors);
    EXPECT_EQ(exitCode, 0) << errors;

    // Standard output: exactly the files written, relative to the target; the rest on stderr.
    std::set<std::string> written;
    for (const auto& item : std::filesystem::recursive_directory_iterator(target)) {
        if (item.is_regular_file() && item.path().parent_path() != target) {
            written.insert(std::filesystem::relative(item.path(), target).generic_string());
        }
    }
    EXPECT_EQ(linesOf(out), written);
    EXPECT_NE(errors.find("chosen 14: restored 14"), std::string::npos) << errors;
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path() / "cwd"));

    const auto lines = manifestLines(target / "QuenzarSalvage-restored.csv");
    ASSERT_EQ(lines.size(), written.size());
    const std::uint64_t offset = facts_->partitions.at(0).startLba;
    std::size_t checked = 0;
    for (const auto& [path, fields] : lines) {
        SCOPED_TRACE(path);
        const auto file = target / path;
        // Times first: reading the file may move its access time.
        const std::uint64_t record = std::stoull(fields[2]);
        EXPECT_EQ(timesOf(file), istatTimes(image_, offset, record));
        const testsupport::EntryFacts* entry = facts_->entry(0, fields[1]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(record, entry->record);
        EXPECT_EQ(fields[3], std::to_string(entry->sequence));
        EXPECT_EQ(fields[4], std::to_string(entry->size));
        EXPECT_EQ(fields[5], runCommand("md5sum < '" + file.string() + "'").substr(0, 32));
        EXPECT_EQ(fields[6], runCommand("sha256sum < '" + file.string() + "'").substr(0, 64));
        // The bytes are those icat reads through the record.
        EXPECT_EQ(fields[5], runCommand("icat -o " + std::to_string(offset) + " '" + image_ + "' " +
                                        std::to_string(record) + " | md5sum").substr(0, 32));
        EXPECT_EQ(fields[7], entry->deleted ? "yes" : "no");
        EXPECT_EQ(fields[8], "whole");
        EXPECT_EQ(fields[9], "restored");
        ++checked;
    }
    EXPECT_EQ(checked, 14u);
}

// A second restore into the same folder leaves every file of the first as it was (bytes and
// modification times), writes its own beside them under numbered names, says so, and keeps the first manifest.
TEST_F(RestoreEvidenceTest, SecondRestoreChangesNothingAlreadyWritten) {
    const auto target = folder_.path() / "out";
    int exitCode = -1;
    restore("--folder Documents/Reports --to '" + target.string() + "'", &exitCode);
    ASSERT_EQ(exitCode, 0);
    // Modification times: reading a file to sum it may move its access time.
    std::map<std::string, std::string> first;
    for (const auto& item : std::filesystem::recursive_directory_iterator(target)) {
        if (item.is_regular_file()) first[item.path().string()] = timesOf(item.path()).first;
    }
    const std::set<std::string> firstSums = testsupport::filesWithMd5(target);

    std::string errors;
    const std::string out = restore("--folder Documents/Reports --to '" + target.string() + "'", &exitCode, &errors);
    EXPECT_EQ(exitCode, 0) << errors;
    for (const auto& [file, modified] : first) EXPECT_EQ(timesOf(file).first, modified) << file;
    const std::set<std::string> sums = testsupport::filesWithMd5(target);
    for (const std::string& sum : firstSums) EXPECT_TRUE(sums.count(sum)) << sum;

    const auto second = manifestLines(target / "QuenzarSalvage-restored (2).csv");
    EXPECT_EQ(second.size(), linesOf(out).size());
    EXPECT_EQ(second.size(), first.size() - 1);  // the first run's manifest is no restored file
    for (const auto& [path, fields] : second) {
        EXPECT_NE(path.find(" (2)"), std::string::npos) << path;
        EXPECT_EQ(fields[9].rfind("renamed to ", 0), 0u) << fields[9];
        EXPECT_NE(errors.find("written under another name: " + path), std::string::npos) << errors;
    }
}

// --dry-run lists the files as a restore would write them and writes nothing, not even the
// target folder; the choices by record number (with its sequence number), size and time narrow
// as their help says. Each case is compared with the fixture's facts.
TEST_F(RestoreEvidenceTest, DryRunAndChoicesByRecordSizeAndTime) {
    const auto target = folder_.path() / "never";
    int exitCode = -1;
    const testsupport::EntryFacts& readme = *facts_->entry(0, "Documents/readme.txt");
    const testsupport::EntryFacts& big = *facts_->entry(0, "Documents/Reports/2023/Q2/budget-64513.xls");
    auto expectedUnder = [&](const std::string& folder, auto keep) {
        std::set<std::string> paths;
        for (const testsupport::EntryFacts* entry : facts_->entriesOf(0)) {
            if (entry->isFile() && entry->path.starts_with(folder) && keep(*entry)) paths.insert("Razd0/" + entry->path);
        }
        return paths;
    };
    const struct {
        std::string arguments;
        std::set<std::string> listed;
    } cases[] = {
        {"--record-number " + std::to_string(readme.record), {"Razd0/Documents/readme.txt"}},
        {"--record-number " + std::to_string(readme.record) + "-" + std::to_string(readme.sequence) +
             " --record-number " + std::to_string(big.record),
         {"Razd0/Documents/readme.txt", "Razd0/" + big.path}},
        {"--folder Documents --min-size 64513 --max-size 64K",
         expectedUnder("Documents/", [](const auto& e) { return e.size >= 64513 && e.size <= 65536; })},
        {"--folder Documents --max-size 0", expectedUnder("Documents/", [](const auto& e) { return e.size == 0; })},
        // The fixture's files were modified in 2020 to 2023.
        {"--folder Documents --modified-after 2030-01-01", {}},
        {"--folder Documents --modified-before 2030-01-01T00:00:00",
         expectedUnder("Documents/", [](const auto&) { return true; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string errors;
        const std::string out = restore(c.arguments + " --dry-run --to '" + target.string() + "'", &exitCode, &errors);
        EXPECT_EQ(linesOf(out), c.listed) << errors;
        EXPECT_EQ(exitCode, c.listed.empty() ? 1 : 0) << errors;
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    // A sequence number the record no longer has chooses nothing.
    const std::string wrongSequence = std::to_string(readme.record) + "-" + std::to_string(readme.sequence + 1);
    std::string errors;
    EXPECT_EQ(restore("--record-number " + wrongSequence + " --dry-run --to '" + target.string() + "'", &exitCode, &errors),
              "");
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(errors.find("You do not select any file to restore."), std::string::npos) << errors;
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path() / "cwd"));
}

}  // namespace
}  // namespace quenzar::recovery
