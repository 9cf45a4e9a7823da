// The texts of salvage analyze that the other commands do not share, in both languages (code page
// 1251 formats, Russian first).
#pragma once

#include "text/language.h"

namespace quenzar::cli::texts {

using text::TextPair;

// The first line on standard error: which volume the statistics below are of.
inline constexpr TextPair kAnalysedVolume{"том %c:\n", "volume %c:\n"};
inline constexpr TextPair kAnalysedVirtualDisk{"виртуальный диск на диске %c с LBA %llu, секторов в кластере %u\n",
                                               "virtual disk on disk %c from LBA %llu, %u sectors a cluster\n"};

// What a usage error names when the volume is missing.
inline constexpr TextPair kVolumeArgument{"том (буква диска или образ диска)", "the volume (a drive letter or a disk image)"};

// The folder of --listing-to could not be made.
inline constexpr TextPair kListingFolderNotMade{"salvage analyze: папка для листинга %s не создается: %s\n",
                                                "salvage analyze: the folder for the listing, %s, cannot be made: %s\n"};

}  // namespace quenzar::cli::texts
