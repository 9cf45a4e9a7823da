#include "recovery/content_hashes.h"

#include <thread>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace quenzar::recovery {

namespace {

std::uint32_t loadLittle(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint32_t loadBig(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

std::string hexOf(const std::uint8_t* bytes, std::size_t count) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Feeds bytes through 64-byte blocks: whole blocks straight from the input, the rest kept.
template <typename Block>
void feedBlocks(std::span<const std::uint8_t> bytes, std::array<std::uint8_t, 64>& pending, std::size_t& pendingBytes,
                Block block) {
    if (bytes.empty()) return;  // an empty span may carry no address at all
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    if (pendingBytes != 0) {
        const std::size_t take = std::min(left, 64 - pendingBytes);
        std::memcpy(pending.data() + pendingBytes, p, take);
        pendingBytes += take;
        p += take;
        left -= take;
        if (pendingBytes < 64) return;
        block(pending.data());
        pendingBytes = 0;
    }
    for (; left >= 64; p += 64, left -= 64) block(p);
    if (left != 0) std::memcpy(pending.data(), p, left);
    pendingBytes = left;
}

// The padding both digests end with: 80h, zeros, and the length in bits in the last 8 bytes
// (little-endian for MD5, big-endian for SHA-256).
template <typename Hash>
void pad(Hash& hash, std::uint64_t byteCount, bool bigEndianLength) {
    std::uint8_t tail[72] = {0x80};
    const std::size_t used = static_cast<std::size_t>(byteCount % 64);
    const std::size_t zeros = used < 56 ? 56 - used : 120 - used;
    const std::uint64_t bits = byteCount * 8;
    for (int i = 0; i < 8; ++i) {
        const int shift = bigEndianLength ? 56 - 8 * i : 8 * i;
        tail[zeros + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> shift);
    }
    hash.update(std::span<const std::uint8_t>(tail, zeros + 8));
}

}  // namespace

Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::block(const std::uint8_t* p) {
    static constexpr std::uint32_t kSine[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = loadLittle(p + 4 * i);
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    // The four rounds of sixteen steps each, apart so that the compiler unrolls them.
    auto step = [&](std::uint32_t f, int i, int g) {
        const std::uint32_t rotated = std::rotl(a + f + kSine[i] + m[g], kShift[i / 16][i % 4]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    };
    for (int i = 0; i < 16; ++i) step((b & c) | (~b & d), i, i);
    for (int i = 16; i < 32; ++i) step((d & b) | (~d & c), i, (5 * i + 1) % 16);
    for (int i = 32; i < 48; ++i) step(b ^ c ^ d, i, (3 * i + 5) % 16);
    for (int i = 48; i < 64; ++i) step(c ^ (b | ~d), i, (7 * i) % 16);
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void Md5::update(std::span<const std::uint8_t> bytes) {
    byteCount_ += bytes.size();
    feedBlocks(bytes, pending_, pendingBytes_, [this](const std::uint8_t* p) { block(p); });
}

std::string Md5::finishHex() {
    pad(*this, byteCount_, false);
    std::uint8_t digest[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(state_[static_cast<std::size_t>(i)] >> (8 * j));
    }
    return hexOf(digest, sizeof digest);
}

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

namespace {

constexpr std::uint32_t kSha256Round[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

}  // namespace

void Sha256::block(const std::uint8_t* p) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = loadBig(p + 4 * i);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    rounds(w);
}

// A block of zeros expands into a schedule of zeros: only the rounds are left to do.
void Sha256::zeroBlock() {
    static constexpr std::uint32_t kZeroSchedule[64] = {};
    rounds(kZeroSchedule);
}

void Sha256::rounds(const std::uint32_t* w) {
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
        const std::uint32_t t1 = h + s1 + ((e & f) ^ (~e & g)) + kSha256Round[i] + w[i];
        const std::uint32_t s0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
        const std::uint32_t t2 = s0 + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    state_[5] += f;
    state_[6] += g;
    state_[7] += h;
}

void Sha256::update(std::span<const std::uint8_t> bytes) {
    byteCount_ += bytes.size();
    feedBlocks(bytes, pending_, pendingBytes_, [this](const std::uint8_t* p) { block(p); });
}

std::string Sha256::finishHex() {
    pad(*this, byteCount_, true);
    std::uint8_t digest[32];
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j) {
            digest[4 * i + j] = static_cast<std::uint8_t>(state_[static_cast<std::size_t>(i)] >> (24 - 8 * j));
        }
    }
    return hexOf(digest, sizeof digest);
}

void ContentHashes::update(std::span<const std::uint8_t> bytes) {
    md5_.update(bytes);
    sha256_.update(bytes);
    byteCount_ += bytes.size();
}

void Md5::updateZeros(std::uint64_t byteCount) {
    static constexpr std::uint8_t kZeros[65536] = {};
    while (byteCount != 0) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(byteCount, sizeof kZeros));
        update(std::span<const std::uint8_t>(kZeros, piece));
        byteCount -= piece;
    }
}

void Sha256::updateZeros(std::uint64_t byteCount) {
    static constexpr std::uint8_t kZeros[64] = {};
    // Up to the next block's start as any bytes, then whole blocks of zeros, then the rest.
    const std::uint64_t head = std::min<std::uint64_t>(byteCount, pendingBytes_ == 0 ? 0 : 64 - pendingBytes_);
    update(std::span<const std::uint8_t>(kZeros, static_cast<std::size_t>(head)));
    byteCount -= head;
    byteCount_ += byteCount / 64 * 64;
    for (std::uint64_t blocks = byteCount / 64; blocks != 0; --blocks) zeroBlock();
    update(std::span<const std::uint8_t>(kZeros, static_cast<std::size_t>(byteCount % 64)));
}

void ContentHashes::updateZeros(std::uint64_t byteCount) {
    byteCount_ += byteCount;
    // A long hole (a sparse file's, or the part beyond the initialized size) costs seconds a
    // gigabyte: the two digests are made side by side on two threads.
    if (byteCount >= kParallelZeroBytes) {
        std::thread md5([this, byteCount] { md5_.updateZeros(byteCount); });
        sha256_.updateZeros(byteCount);
        md5.join();
    } else {
        md5_.updateZeros(byteCount);
        sha256_.updateZeros(byteCount);
    }
}

std::pair<std::string, std::string> ContentHashes::finishHex() { return {md5_.finishHex(), sha256_.finishHex()}; }

}  // namespace quenzar::recovery
