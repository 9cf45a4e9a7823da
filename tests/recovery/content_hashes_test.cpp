// The digests the restore's manifest names: the published test vectors, and runs of zeros (the
// holes of sparse files) fed without a buffer, at any alignment and by two threads for long runs,
// equal to the same bytes fed as data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recovery/content_hashes.h"

namespace quenzar::recovery {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ContentHashes, PublishedTestVectors) {
    struct Vector {
        std::string message;
        const char* md5;
        const char* sha256;
    };
    const Vector vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.message.substr(0, 20));
        ContentHashes hashes;
        // In two uneven pieces, so that a block is completed across calls.
        const std::size_t cut = v.message.size() / 3;
        hashes.update(bytesOf(v.message.substr(0, cut)));
        hashes.update(bytesOf(v.message.substr(cut)));
        EXPECT_EQ(hashes.byteCount(), v.message.size());
        const auto [md5, sha256] = hashes.finishHex();
        EXPECT_EQ(md5, v.md5);
        EXPECT_EQ(sha256, v.sha256);
    }
}

TEST(ContentHashes, RunsOfZerosEqualTheSameBytesAsData) {
    // Data before and after each run puts the run at every kind of alignment within a block.
    const std::uint64_t longRun = ContentHashes::kParallelZeroBytes + 5;
    for (const std::uint64_t zeros : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{63}, std::uint64_t{64},
                                      std::uint64_t{1000}, std::uint64_t{65536 + 17}, longRun}) {
        for (const std::string before : {"", "x", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abc"}) {
            SCOPED_TRACE(std::to_string(zeros) + " zeros after " + std::to_string(before.size()) + " bytes");
            ContentHashes fed, asData;
            fed.update(bytesOf(before));
            fed.updateZeros(zeros);
            fed.update(bytesOf("tail"));
            asData.update(bytesOf(before));
            asData.update(std::vector<std::uint8_t>(static_cast<std::size_t>(zeros), 0));
            asData.update(bytesOf("tail"));
            EXPECT_EQ(fed.byteCount(), asData.byteCount());
            EXPECT_EQ(fed.finishHex(), asData.finishHex());
        }
    }
}

}  // namespace
}  // namespace quenzar::recovery
