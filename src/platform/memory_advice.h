// Advice to the system about how the program will use a large block of its memory.
#pragma once

#include <cstddef>

namespace quenzar::platform {

// Asks the system to back this block with large pages where it can (Linux: transparent huge
// pages, madvise mode): a table of a hundred megabytes filled once then costs some sixty page
// faults instead of thirty thousand. Only the whole large pages inside the block are advised;
// elsewhere, and where the system has no such pages, nothing changes. The block need not be
// touched yet.
void preferLargePages(void* block, std::size_t bytes);

}  // namespace quenzar::platform
