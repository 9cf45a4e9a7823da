// The update sequence of FILE records and INDX blocks. The header gives the array's offset (04h)
// and its word count (06h): the sequence number, then one word per 512 bytes. On disk the last
// word of every 512 bytes carries the sequence number and the array keeps the true words, so that
// a structure written only in part shows. Structures are built and edited with the true words in
// place; `protect` swaps them out just before the bytes go to the image.
#pragma once

#include <cstdint>
#include <span>

namespace quenzar::recordsvolume {

// Puts the true words back; false when the array does not fit or a word does not carry the number.
bool unprotect(std::span<std::uint8_t> bytes);

// Moves the true words into the array and the sequence number (already in the array) in their place.
void protect(std::span<std::uint8_t> bytes);

}  // namespace quenzar::recordsvolume
