#include "cli/analyze_script_lines.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace quenzar::cli {
namespace {

// A text as a JSON string: quotes, backslashes and control characters escaped, C1 (U+0080 to
// U+009F, which a terminal may take as commands) among them; the rest is UTF-8 already.
void appendJsonString(std::string& out, const std::string& text) {
    out += '"';
    // Most names need no escape: they are copied whole.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || byte == 0xC2 || c == '"' || c == '\\';
    });
    if (plain) {
        out.append(text).push_back('"');
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", next);
            out += escaped;
            ++i;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// An ISO time as a JSON string: its characters never need an escape.
void appendQuotedTime(std::string& out, std::uint64_t fileTime) {
    out += '"';
    recovery::appendIsoTime(out, fileTime);
    out += '"';
}

void appendJsonTime(std::string& out, const char* key, std::uint64_t fileTime, bool known) {
    out += ",\"";
    out += key;
    out += "\":";
    if (known) {
        appendQuotedTime(out, fileTime);
    } else {
        out += "null";
    }
}

void appendJsonRuns(std::string& out, const std::vector<ntfs::DataRun>& runs) {
    out += '[';
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ntfs::DataRun& run = runs[i];
        if (i != 0) out += ',';
        out += '[';
        out += run.startCluster == ntfs::kSparseCluster ? std::string("null") : std::to_string(run.startCluster);
        out += ',';
        out += std::to_string(run.clusterCount);
        out += ']';
    }
    out += ']';
}

// The volume's facts as "key=value" or JSON members, in one order.
struct VolumeField {
    const char* key;
    std::uint64_t value;
};

std::vector<VolumeField> volumeFields(const ListedVolume& volume) {
    return {{"offset_bytes", volume.startLba * volume.sectorBytes},
            {"start_lba", volume.startLba},
            {"sector_size", volume.sectorBytes},
            {"cluster_size", volume.clusterBytes},
            {"record_size", volume.recordBytes}};
}

// The mode field as fls writes it for NTFS: the name's kind ("-" for a deleted name), "/", the
// file's kind and nine permission letters. The read letters go with the read-only attribute and
// the write letters with the hidden one, as fls sets them, so that the two body files of one
// volume agree line for line.
std::string modeText(const recovery::ListedFile& file) {
    const bool folder = file.entry->isFolder();
    std::string mode;
    mode += file.entry->isDeleted() ? '-' : folder ? 'd' : 'r';
    mode += '/';
    mode += folder ? 'd' : 'r';
    const bool readable = (file.fileAttributes & 0x01) == 0;
    const bool writable = (file.fileAttributes & 0x02) == 0;
    for (int i = 0; i < 3; ++i) {
        mode += readable ? 'r' : '-';
        mode += writable ? 'w' : '-';
        mode += 'x';
    }
    return mode;
}

// "record-type-instance" of an attribute of the record; the record alone when it was not read.
std::string inodeText(const recovery::ListedFile& file, std::uint32_t type, std::uint16_t id) {
    std::string text = std::to_string(file.entry->ownId);
    if (type != 0) {
        text += '-';
        text += std::to_string(type);
        text += '-';
        text += std::to_string(id);
    }
    return text;
}

std::string bodyTimes(std::uint64_t accessed, std::uint64_t modified, std::uint64_t mftModified, std::uint64_t created) {
    // Written with to_chars: a body file has two of these lines a file.
    char times[96];
    char* end = times;
    for (const std::uint64_t time : {accessed, modified, mftModified, created}) {
        *end++ = '|';
        end = std::to_chars(end, times + sizeof times, recovery::unixTime(time)).ptr;
    }
    *end++ = '\n';
    return std::string(times, end);
}

void appendBodyLine(std::string& out, const std::string& name, const std::string& inode, const std::string& mode,
                    std::uint32_t owner, std::uint64_t size, const std::string& times) {
    out += "0|";
    out += name;
    out += '|';
    out += inode;
    out += '|';
    out += mode;
    out += '|';
    out += std::to_string(owner);
    out += "|0|";
    out += std::to_string(size);
    out += times;
}

}  // namespace

std::string volumeJsonLine(const ListedVolume& volume) {
    std::string line = "{\"volume\":{";
    bool first = true;
    for (const VolumeField& field : volumeFields(volume)) {
        if (!first) line += ',';
        first = false;
        line += '"';
        line += field.key;
        line += "\":";
        line += std::to_string(field.value);
    }
    line += "}}\n";
    return line;
}

std::string volumeBodyLine(const ListedVolume& volume) {
    std::string line = "# volume";
    for (const VolumeField& field : volumeFields(volume)) {
        line += ' ';
        line += field.key;
        line += '=';
        line += std::to_string(field.value);
    }
    line += '\n';
    return line;
}

void appendJsonLine(std::string& line, const recovery::ListedFile& file) {
    const recovery::FileTableEntry& entry = *file.entry;
    line += "{\"record\":";
    line += std::to_string(entry.ownId);
    line += ",\"sequence\":";
    line += file.recordRead ? std::to_string(file.sequence) : std::string("null");
    line += ",\"parent\":";
    line += std::to_string(entry.parentId);
    line += ",\"generation\":";
    line += entry.generation;
    line += ",\"folder\":";
    line += entry.isFolder() ? "true" : "false";
    line += ",\"deleted\":";
    line += entry.isDeleted() ? "true" : "false";
    line += ",\"size\":";
    line += std::to_string(file.size);
    appendJsonTime(line, "created", file.created, file.recordRead);
    appendJsonTime(line, "modified", file.modified, file.recordRead);
    appendJsonTime(line, "mft_modified", file.mftModified, file.recordRead);
    appendJsonTime(line, "accessed", file.accessed, file.recordRead);
    line += ",\"file_name\":";
    if (file.fileName) {
        line += "{\"created\":";
        appendQuotedTime(line, file.fileName->created);
        appendJsonTime(line, "modified", file.fileName->modified, true);
        appendJsonTime(line, "mft_modified", file.fileName->mftModified, true);
        appendJsonTime(line, "accessed", file.fileName->accessed, true);
        line += '}';
    } else {
        line += "null";
    }
    line += ",\"path\":";
    appendJsonString(line, file.path);
    line += ",\"fragments\":";
    line += std::to_string(file.recordRead ? file.runs.size() : std::size_t{entry.fragments});
    line += ",\"runs\":";
    appendJsonRuns(line, file.runs);
    line += ",\"streams\":[";
    for (std::size_t i = 0; i < file.streams.size(); ++i) {
        const recovery::ListedStream& stream = file.streams[i];
        if (i != 0) line += ',';
        line += "{\"name\":";
        appendJsonString(line, stream.name);
        line += ",\"size\":";
        line += std::to_string(stream.size);
        line += ",\"runs\":";
        appendJsonRuns(line, stream.runs);
        line += '}';
    }
    line += "]}\n";
}

void appendBodyLines(std::string& lines, const recovery::ListedFile& file) {
    const std::string deleted = file.entry->isDeleted() ? " (deleted)" : "";
    std::string path = "/";
    path += file.path;
    const std::string mode = modeText(file);
    if (file.fileName) {
        const recovery::ListedFileName& name = *file.fileName;
        appendBodyLine(lines, path + " ($FILE_NAME)" + deleted, inodeText(file, recovery::kFileNameType, name.attributeId),
                       mode, file.ownerId, name.valueBytes,
                       bodyTimes(name.accessed, name.modified, name.mftModified, name.created));
    }
    const std::string times = bodyTimes(file.accessed, file.modified, file.mftModified, file.created);
    // A folder's size is that of its index root, as fls gives it.
    const std::uint64_t size = file.entry->isFolder() ? file.contentBytes : file.size;
    appendBodyLine(lines, path + deleted, inodeText(file, file.contentType, file.contentId), mode, file.ownerId, size,
                   times);
    for (const recovery::ListedStream& stream : file.streams) {
        appendBodyLine(lines, path + ":" + stream.name + deleted, inodeText(file, recovery::kDataType, stream.attributeId),
                       mode, file.ownerId, stream.size, times);
    }
}

}  // namespace quenzar::cli
