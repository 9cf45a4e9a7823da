#include "recovery/restore_manifest.h"

#include "platform/code_page_1251.h"

namespace quenzar::recovery {

namespace {

std::string in(text::Language language, const char* russian, const char* english) {
    return text::isRussian(language) ? russian : english;
}

}  // namespace

std::string notWrittenText(NotWrittenReason reason, text::Language language) {
    switch (reason) {
        case NotWrittenReason::None:
            return {};
        case NotWrittenReason::NotForTestRestore:
            return in(language, "не копируется пробным восстановлением (только файлы до 64512 байт в одном фрагменте)",
                      "not copied by a test restore (only files of up to 64512 bytes in one fragment)");
        case NotWrittenReason::Encrypted:
            return in(language, "зашифрован", "encrypted");
        case NotWrittenReason::DiskNotOpened:
            return in(language, "исходный диск не открывается", "the source disk could not be opened");
        case NotWrittenReason::RecordNotRead:
            return in(language, "запись FILE не читается", "its FILE record could not be read");
        case NotWrittenReason::DataNotRead:
            return in(language, "список фрагментов кончается раньше размера файла",
                      "its list of fragments ends before its size");
        case NotWrittenReason::FolderNotMade:
            return in(language, "папка для него не создается", "its folder could not be made");
        case NotWrittenReason::FileNotWritten:
            return in(language, "файл не записывается", "the file could not be written");
        case NotWrittenReason::RunOutsideVolume:
            return in(language, "фрагмент лежит за пределами тома", "a fragment lies outside the volume");
        case NotWrittenReason::RunsOverlap:
            return in(language, "фрагменты перекрывают друг друга", "fragments overlap each other");
        case NotWrittenReason::Stopped:
            return in(language, "восстановление прервано", "the restore was stopped");
    }
    return {};
}

std::string intactText(const RestoredFile& file, text::Language language) {
    if (!file.written()) return in(language, "не записан", "not written");
    if (file.compressionDamagedAt) {
        return in(language, "сжатые данные повреждены с байта ", "compressed data damaged from byte ") +
               std::to_string(*file.compressionDamagedAt);
    }
    if (file.unreadableSectors != 0) {
        return std::to_string(file.unreadableSectors) +
               in(language, " нечитаемых секторов записаны нулями", " unreadable sectors zero-filled");
    }
    return in(language, "целый", "whole");
}

std::string stateText(const RestoredFile& file, text::Language language) {
    if (!file.written()) {
        return platform::cp1251ToUtf8(in(language, "не записан: ", "not written: ") + notWrittenText(file.notWritten, language));
    }
    if (!file.renamed()) return platform::cp1251ToUtf8(in(language, "восстановлен", "restored"));
    const std::size_t slash = file.writtenPath.rfind('/');
    const std::string writtenName = slash == std::string::npos ? file.writtenPath : file.writtenPath.substr(slash + 1);
    return platform::cp1251ToUtf8(in(language, "переименован в ", "renamed to ")) + writtenName +
           platform::cp1251ToUtf8(in(language, ", исходное имя ", ", original name ")) + file.originalName;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    quoted += '"';
    return quoted;
}

std::string manifestText(const RestoreReport& report, text::Language language) {
    // The column names stay English in either language: scripts find the columns by them.
    std::string text =
        "path_written,path_on_volume,record,sequence,size,md5,sha256,deleted,intact,state\r\n";
    for (const RestoredFile& file : report.files) {
        const std::string fields[] = {
            file.writtenPath,
            file.volumePath,
            std::to_string(file.record),
            file.sequence ? std::to_string(*file.sequence) : std::string(),
            std::to_string(file.size),
            file.md5,
            file.sha256,
            platform::cp1251ToUtf8(file.deleted ? in(language, "да", "yes") : in(language, "нет", "no")),
            platform::cp1251ToUtf8(intactText(file, language)),
            stateText(file, language),
        };
        bool first = true;
        for (const std::string& field : fields) {
            if (!first) text += ',';
            text += csvField(field);
            first = false;
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace quenzar::recovery
