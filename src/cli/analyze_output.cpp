#include "cli/analyze_output.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/analyze_texts.h"
#include "cli/command_texts.h"
#include "cli/terminal.h"
#include "cli/volume_choice.h"
#include "platform/code_page_1251.h"
#include "recovery/analysis_texts.h"

namespace quenzar::cli {
namespace {

std::string sizeText(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(bytes));
    return text;
}

}  // namespace

void printAnalysisSummary(const ChosenVolume& volume, const recovery::AnalysisResult& result, text::Language language) {
    if (volume.virtualVolume) {
        printIn(stderr, language, texts::kAnalysedVirtualDisk, volume.virtualVolume->diskNumber,
                static_cast<unsigned long long>(volume.virtualVolume->bootLba), volume.virtualVolume->sectorsPerCluster);
    } else {
        printIn(stderr, language, texts::kAnalysedVolume, volume.letter);
    }
    if (result.units.sectorBytes != ntfs::kSmallSectorBytes || result.units.recordBytes != ntfs::kSmallRecordSize) {
        printIn(stderr, language, texts::kVolumeUnitsLine, result.units.sectorBytes, result.units.recordBytes);
    }
    const recovery::FileStatistics& s = result.statistics;
    printIn(stderr, language, texts::kMftRecordsLine, static_cast<unsigned long long>(result.recordCount),
            static_cast<unsigned long long>(s.unreadableRecords), static_cast<unsigned long long>(s.rejectedRecords));
    // Each record that did not read, with the path its folder's index still gives it.
    for (const recovery::UnreadableRecord& record : result.unreadableRecords) {
        std::fprintf(stderr, "%s\n", terminalSafe(terminalText(recovery::unreadableRecordText(record, language))).c_str());
    }
    const std::string claim = recovery::mftClaimText(result.claimedRecordCount, result.recordCount, language);
    if (!claim.empty()) std::fprintf(stderr, "%s\n", terminalText(claim).c_str());
    printIn(stderr, language, texts::kFoldersLine, static_cast<unsigned long long>(s.foldersInUse),
            static_cast<unsigned long long>(s.foldersDeleted));
    printIn(stderr, language, texts::kFilesLine, static_cast<unsigned long long>(s.filesInUse),
            sizeText(s.bytesInUse).c_str(), static_cast<unsigned long long>(s.filesDeleted),
            sizeText(s.bytesDeleted).c_str());
    printIn(stderr, language, texts::kMatchedLine, static_cast<unsigned long long>(s.matchedInUse),
            sizeText(s.matchedBytesInUse).c_str(), static_cast<unsigned long long>(s.matchedDeleted),
            sizeText(s.matchedBytesDeleted).c_str());
    if (result.tree.lostFolderCount != 0) printIn(stderr, language, texts::kLostFoldersLine, result.tree.lostFolderCount);
}

void printFolderTree(const recovery::DirectoryTree& tree, text::Language language) {
    const std::string lostMark = textIn(language, texts::kLostMark);
    const std::string deletedMark = textIn(language, texts::kDeletedMark);
    const std::string rootText = textIn(language, texts::kRootFolder);
    const recovery::TreeView view = recovery::makeTreeView(tree);
    // Names come from the disk: they are printed made safe for the terminal (terminalSafe), so
    // that an escape sequence in a name cannot drive it. The name is given in UTF-8.
    std::string name;
    auto entryName = [&](std::uint32_t index) -> const std::string& {
        name = platform::cp1251ToUtf8(tree.table.name(index));
        return name;
    };
    // A file line: the name padded to 40 characters, the size right-aligned in 14.
    constexpr std::size_t kNameColumn = 40;
    constexpr std::size_t kSizeColumn = 14;
    std::string line;
    // Depth-first with an explicit stack: a tree of many levels must not exhaust the call stack.
    struct Item {
        std::uint32_t index;
        int depth;
    };
    for (std::size_t g = 0; g < tree.generations.size(); ++g) {
        const char generation = tree.generations[g];
        std::fputc('\n', stdout);
        printIn(stdout, language, generation == '1' ? texts::kDiskItem : texts::kRegionItem, generation);
        std::fputc('\n', stdout);
        std::vector<Item> stack;
        for (auto it = view.topLevel[g].rbegin(); it != view.topLevel[g].rend(); ++it) stack.push_back({*it, 1});
        while (!stack.empty()) {
            const Item item = stack.back();
            stack.pop_back();
            const recovery::FileTableEntry& folder = tree.table[item.index];
            const bool lost = recovery::isLostFolder(tree.table, item.index);
            const bool root = recovery::isRootFolder(tree.table, item.index);
            const std::string indent(static_cast<std::size_t>(2 * item.depth), ' ');
            const std::string text = root ? rootText : entryName(item.index);
            std::printf("%s%s/%s\n", indent.c_str(), root ? text.c_str() : terminalSafe(text).c_str(),
                        lost ? lostMark.c_str() : folder.isDeleted() ? deletedMark.c_str() : "");
            if (const auto files = view.files.find(item.index); files != view.files.end()) {
                // A folder may list a great many files: each line is made in one reused buffer.
                for (std::uint32_t f : files->second) {
                    const recovery::FileTableEntry& file = tree.table[f];
                    line.assign(indent).append("  ");
                    const std::size_t characters = appendTerminalSafe(line, entryName(f));
                    if (characters < kNameColumn) line.append(kNameColumn - characters, ' ');
                    char size[24];
                    const auto sizeEnd = std::to_chars(size, size + sizeof size, file.size()).ptr;
                    const std::size_t digits = static_cast<std::size_t>(sizeEnd - size);
                    line.append(" ").append(digits < kSizeColumn ? kSizeColumn - digits : 0, ' ').append(size, digits);
                    if (file.isDeleted()) line.append(deletedMark);
                    line.append("\n");
                    std::fwrite(line.data(), 1, line.size(), stdout);
                }
            }
            if (const auto children = view.children.find(item.index); children != view.children.end()) {
                for (auto it = children->second.rbegin(); it != children->second.rend(); ++it) {
                    stack.push_back({*it, item.depth + 1});
                }
            }
        }
    }
}

}  // namespace quenzar::cli
