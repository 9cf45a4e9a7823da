// MD5 and SHA-256 of a restored file's bytes, computed while they are written, so that the
// manifest beside the restored files can name what was written without reading it back. Small
// portable implementations: the Windows build has no library that offers them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quenzar::recovery {

class Md5 {
public:
    Md5();
    void update(std::span<const std::uint8_t> bytes);
    void updateZeros(std::uint64_t byteCount);
    // The digest as 32 lower-case hexadecimal digits; the object is spent afterwards.
    std::string finishHex();

private:
    void block(const std::uint8_t* p);

    std::array<std::uint32_t, 4> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingBytes_ = 0;
    std::uint64_t byteCount_ = 0;
};

class Sha256 {
public:
    Sha256();
    void update(std::span<const std::uint8_t> bytes);
    void updateZeros(std::uint64_t byteCount);
    // The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
    std::string finishHex();

private:
    void block(const std::uint8_t* p);
    void zeroBlock();
    void rounds(const std::uint32_t* schedule);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingBytes_ = 0;
    std::uint64_t byteCount_ = 0;
};

// Both digests of one stream of bytes, fed in order; runs of zeros (holes of sparse files, the
// parts beyond the initialized size) are fed without a buffer of their size.
class ContentHashes {
public:
    // Runs of zeros from this length on are hashed by two threads at once.
    static constexpr std::uint64_t kParallelZeroBytes = 16u << 20;

    void update(std::span<const std::uint8_t> bytes);
    void updateZeros(std::uint64_t byteCount);
    std::uint64_t byteCount() const { return byteCount_; }
    // {MD5, SHA-256} in hexadecimal.
    std::pair<std::string, std::string> finishHex();

private:
    Md5 md5_;
    Sha256 sha256_;
    std::uint64_t byteCount_ = 0;
};

}  // namespace quenzar::recovery
