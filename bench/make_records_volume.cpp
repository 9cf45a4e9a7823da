// Fills a volume mkntfs has just formatted with FOLDERS folders and FILES small files by writing
// their FILE records straight into its $MFT: no driver, so ten million files take half a minute.
// Every third file is deleted again, as make-large-volume.sh leaves it.
//   build/linux/bench/make_records_volume IMAGE FILES FOLDERS    (bench/make-records-volume.sh runs it)
//
// The $MFT grows by clusters free in $Bitmap, from its end on; its bitmap grows into a free stretch
// of its own; the root folder's index is written anew to list the folders after the volume's own
// files; record 0 takes the longer run lists and the $MFTMirr its copy; $Bitmap marks the clusters.
// The folders' own indexes stay empty: the files are found by their parent references, as the
// analysis finds them, and are orphans to a reader that walks the indexes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "records_volume/cluster_bitmap.h"
#include "records_volume/fields.h"
#include "records_volume/image_file.h"
#include "records_volume/new_records.h"
#include "records_volume/record_attributes.h"
#include "records_volume/root_index.h"
#include "records_volume/update_sequence.h"

namespace {

using namespace quenzar::recordsvolume;

constexpr std::uint32_t kRootFolder = 5;
constexpr std::uint32_t kBitmapFile = 6;
// The first record a driver gives a new file; the ones mkntfs left unused below it stay empty.
constexpr std::uint32_t kFirstRecord = 64;
constexpr std::size_t kRecordsPerWrite = 4096;  // 4 MiB of records for each write

constexpr std::uint32_t kData = 0x80;
constexpr std::uint32_t kIndexRoot = 0x90;
constexpr std::uint32_t kIndexAllocation = 0xA0;
constexpr std::uint32_t kBitmap = 0xB0;

std::uint64_t parseCount(const char* text, const char* what) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value == 0) throw std::runtime_error(std::string(what).append(" must be a positive number"));
    return value;
}

std::uint64_t endOf(const std::vector<Run>& runs) { return runs.back().firstCluster + runs.back().clusters; }

std::uint64_t clustersFor(std::uint64_t bytes, std::uint32_t clusterBytes) { return (bytes + clusterBytes - 1) / clusterBytes; }

// A record of the $MFT as its runs place it, update sequence undone.
std::vector<std::uint8_t> readRecord(const ImageFile& image, const std::vector<Run>& mftRuns, std::uint64_t number) {
    std::vector<std::uint8_t> record(kRecordBytes);
    image.readStream(mftRuns, number * kRecordBytes, record);
    if (std::memcmp(record.data(), "FILE", 4) != 0 || !unprotect(record)) {
        throw std::runtime_error(std::string("record ").append(std::to_string(number)).append(" is no good FILE record"));
    }
    return record;
}

class VolumeFiller {
public:
    VolumeFiller(const std::string& path, std::uint64_t files, std::uint64_t folders)
        : image_(path), files_(files), folders_(folders), geometry_(image_.geometry()) {
        if (geometry_.recordBytes != kRecordBytes || geometry_.clusterBytes != 4096 || geometry_.indexBlockBytes != 4096) {
            throw std::runtime_error("expects 1,024-byte records and 4,096-byte clusters and index blocks (mkntfs -c 4096)");
        }
        total_ = kFirstRecord + folders_ + files_;
        if (total_ > 0xFFFFFFFFu) throw std::runtime_error("too many records for the record number field");
    }

    void run() {
        std::vector<std::uint8_t> first(kRecordBytes);
        image_.read(geometry_.mftCluster * geometry_.clusterBytes, first);
        if (std::memcmp(first.data(), "FILE", 4) != 0 || !unprotect(first)) throw std::runtime_error("the $MFT's record 0 is no good FILE record");
        RecordAttributes mft(first);
        mftRuns_ = runsOf(mft.find(kData));
        const std::uint64_t oldRecords = le64(&mft.find(kData).bytes[0x30]) / kRecordBytes;
        if (oldRecords > kFirstRecord) throw std::runtime_error("the volume is not fresh from mkntfs: its $MFT holds files already");

        RecordAttributes bitmapFile(readRecord(image_, mftRuns_, kBitmapFile));
        clusterBitmapRuns_ = runsOf(bitmapFile.find(kData));
        std::vector<std::uint8_t> bits(le64(&bitmapFile.find(kData).bytes[0x30]));
        image_.readStream(clusterBitmapRuns_, 0, bits);
        ClusterBitmap clusters(std::move(bits), geometry_.clusters);

        // The $MFT, from its end on as far as the free clusters go.
        const std::uint64_t mftClusters = clustersFor(total_ * kRecordBytes, geometry_.clusterBytes);
        appendRuns(mftRuns_, clusters.allocate(mftClusters - clusterCount(mftRuns_), endOf(mftRuns_), true));

        // The $MFT's bitmap, a bit for each record, whole 8-byte steps as a driver keeps it.
        std::vector<Run> recordBitmapRuns = runsOf(mft.find(kBitmap));
        std::vector<std::uint8_t> recordBits(le64(&mft.find(kBitmap).bytes[0x30]));
        image_.readStream(recordBitmapRuns, 0, recordBits);
        const std::uint64_t recordBitmapBytes = (total_ + 63) / 64 * 8;
        const std::uint64_t recordBitmapClusters = clustersFor(recordBitmapBytes, geometry_.clusterBytes);
        if (recordBitmapClusters > clusterCount(recordBitmapRuns)) {
            appendRuns(recordBitmapRuns, clusters.allocate(recordBitmapClusters - clusterCount(recordBitmapRuns), endOf(mftRuns_), false));
        }
        recordBits.resize(recordBitmapClusters * geometry_.clusterBytes, 0);

        writeRecords(recordBits);
        image_.writeStream(recordBitmapRuns, 0, recordBits);
        writeRootIndex(clusters);

        setRuns(mft.find(kData), mftRuns_, geometry_.clusterBytes, total_ * kRecordBytes);
        setRuns(mft.find(kBitmap), recordBitmapRuns, geometry_.clusterBytes, recordBitmapBytes);
        std::vector<std::uint8_t> record = mft.assemble();
        protect(record);
        image_.writeStream(mftRuns_, 0, record);
        image_.write(geometry_.mirrorCluster * geometry_.clusterBytes, record);  // the mirror's record 0

        image_.writeStream(clusterBitmapRuns_, 0, clusters.bytes());
        std::fprintf(stderr, "make_records_volume: %llu records, the $MFT in %zu runs, its bitmap in %zu\n",
                     static_cast<unsigned long long>(total_), mftRuns_.size(), recordBitmapRuns.size());
    }

private:
    std::uint64_t folderRecord(std::uint64_t folder) const { return kFirstRecord + folder; }

    static std::string numbered(const char* format, std::uint64_t number) {
        char name[32];
        std::snprintf(name, sizeof name, format, static_cast<unsigned long long>(number));
        return name;
    }
    std::string folderName(std::uint64_t folder) const { return numbered("dir%05llu", folder); }

    // Every record from the first mkntfs left unwritten to the last file, in large sequential
    // writes; the bits of the records in use set in `recordBits`.
    void writeRecords(std::vector<std::uint8_t>& recordBits) {
        const std::uint64_t time = fileTimeNow();
        const std::uint64_t root = fileReference(kRootFolder, rootSequence());
        const auto setBit = [&](std::uint64_t number) {
            recordBits[number / 8] = static_cast<std::uint8_t>(recordBits[number / 8] | 1u << (number % 8));
        };
        std::vector<std::uint8_t> buffer(kRecordsPerWrite * kRecordBytes);
        std::uint64_t number = firstUnwritten();
        while (number < total_) {
            const std::uint64_t from = number;
            for (std::size_t slot = 0; slot < kRecordsPerWrite && number < total_; ++slot, ++number) {
                const std::span<std::uint8_t> record(&buffer[slot * kRecordBytes], kRecordBytes);
                const auto own = static_cast<std::uint32_t>(number);
                if (number < kFirstRecord) {
                    buildEmptyRecord(record, own);
                } else if (number < kFirstRecord + folders_) {
                    buildFolderRecord(record, own, root, folderName(number - kFirstRecord), time);
                    setBit(number);
                } else {
                    const std::uint64_t i = number - kFirstRecord - folders_;
                    const bool deleted = i % 3 == 0;
                    buildFileRecord(record, own, fileReference(folderRecord(i % folders_), 1),
                                    numbered("file%07llu.doc", i), static_cast<std::uint32_t>(i % 300), deleted, time);
                    if (!deleted) setBit(number);
                }
            }
            image_.writeStream(mftRuns_, from * kRecordBytes, std::span(buffer).first((number - from) * kRecordBytes));
        }
    }

    // The first record past those mkntfs wrote (the ones in use and the reserved ones below them).
    std::uint64_t firstUnwritten() const {
        std::uint64_t number = 0;
        std::vector<std::uint8_t> record(kRecordBytes);
        for (; number < kFirstRecord; ++number) {
            image_.readStream(mftRuns_, number * kRecordBytes, record);
            if (std::memcmp(record.data(), "FILE", 4) != 0) break;
        }
        return number;
    }

    std::uint16_t rootSequence() const { return le16(&readRecord(image_, mftRuns_, kRootFolder)[0x10]); }

    // The root folder's index anew: its entries and the folders', in blocks from VCN 0 on, the
    // clusters it lacks taken after its last one where free, its bitmap a set bit for each block.
    void writeRootIndex(ClusterBitmap& clusters) {
        RecordAttributes root(readRecord(image_, mftRuns_, kRootFolder));
        const std::span<const std::uint8_t> rootValue = residentValue(root.find(kIndexRoot));
        if (rootValue.size() < 0x20 || !(rootValue[0x1C] & 1)) throw std::runtime_error("the root folder's index is not as mkntfs leaves it");
        std::vector<Run> runs = runsOf(root.find(kIndexAllocation));
        std::vector<std::uint8_t> block(geometry_.indexBlockBytes);
        image_.readStream(runs, 0, block);
        if (std::memcmp(block.data(), "INDX", 4) != 0 || !unprotect(block)) throw std::runtime_error("the root folder's index block is no good");
        std::vector<IndexEntry> entries = leafEntries(block, 0x18);

        const std::uint64_t time = fileTimeNow();
        const std::uint64_t parent = fileReference(kRootFolder, rootSequence());
        for (std::uint64_t folder = 0; folder < folders_; ++folder) {
            entries.push_back({fileReference(folderRecord(folder), 1), fileNameValue(parent, folderName(folder), kFolderNameFlags, 0, time)});
        }
        sortByName(entries);
        const IndexTree tree = buildIndexTree(entries, geometry_.indexBlockBytes);

        const std::uint64_t blocks = tree.blocks.size();
        if (blocks > clusterCount(runs)) appendRuns(runs, clusters.allocate(blocks - clusterCount(runs), endOf(runs), false));
        for (std::uint64_t vcn = 0; vcn < blocks; ++vcn) image_.writeStream(runs, vcn * geometry_.indexBlockBytes, tree.blocks[vcn]);

        setResidentValue(root.find(kIndexRoot), indexRootPointingTo(rootValue, tree.topVcn));
        setRuns(root.find(kIndexAllocation), runs, geometry_.clusterBytes, blocks * geometry_.indexBlockBytes);
        std::vector<std::uint8_t> blockBits((blocks + 63) / 64 * 8, 0);
        for (std::uint64_t vcn = 0; vcn < blocks; ++vcn) blockBits[vcn / 8] = static_cast<std::uint8_t>(blockBits[vcn / 8] | 1u << (vcn % 8));
        setResidentValue(root.find(kBitmap), blockBits);
        std::vector<std::uint8_t> record = root.assemble();
        protect(record);
        image_.writeStream(mftRuns_, kRootFolder * kRecordBytes, record);
    }

    ImageFile image_;
    std::uint64_t files_;
    std::uint64_t folders_;
    Geometry geometry_;
    std::uint64_t total_ = 0;
    std::vector<Run> mftRuns_;
    std::vector<Run> clusterBitmapRuns_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_records_volume IMAGE FILES FOLDERS\n");
        return 2;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        VolumeFiller(argv[1], parseCount(argv[2], "FILES"), parseCount(argv[3], "FOLDERS")).run();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "make_records_volume: written in %.1f s\n", seconds.count());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_records_volume: %s\n", error.what());
        return 1;
    }
    return 0;
}
