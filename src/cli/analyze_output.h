// What salvage analyze prints for people: the volume's header and the statistics on standard
// error, the folder tree, the result, on standard output.
#pragma once

#include "recovery/analysis.h"
#include "recovery/directory_tree.h"
#include "text/language.h"

namespace quenzar::cli {

struct ChosenVolume;

// Which volume was analysed, its units when they are not the usual ones, the counts of records,
// folders and files, the records that did not read, the lost folders; on standard error.
void printAnalysisSummary(const ChosenVolume& volume, const recovery::AnalysisResult& result, text::Language language);

// The tree as the tree window shows it: each formatting of the area, the root folder and the lost
// folders under it, every folder's files (name, size, deleted mark) before its sub-folders.
void printFolderTree(const recovery::DirectoryTree& tree, text::Language language);

}  // namespace quenzar::cli
