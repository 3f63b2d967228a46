/*
 * Holds the table of document types setup registers and answers, ignoring ASCII case, whether a
 * registry key path is one whose default value setup writes for some type: the extension key, the
 * type key, its DefaultIcon, or its shell\open\command when the type's openCommand is set.
 */
#include "common/file_types.h"

#include <string>

namespace karvelo {

namespace {

constexpr FileType kFileTypes[] = {
    {".docl", "Locked_Word_File", "Locked Word File", 0, true},
    {".doce", "Encrypted_Word_File", "Encrypted Word File", 1, true},
    {".docxl", "Locked_Word_Files", "Locked Word Files", 0, true},
    {".docxe", "Encrypted_Word_Files", "Encrypted Word Files", 1, true},
    {".xlsl", "Locked_Excel_File", "Locked Excel File", 2, true},
    {".xlse", "Encrypted_Excel_File", "Encrypted Excel File", 3, true},
    {".xlsxl", "Locked_Excel_Files", "Locked Excel Files", 2, true},
    {".xlsxe", "Encrypted_Excel_Files", "Encrypted Excel Files", 3, true},
    {".pdfl", "Locked_PDF_File", "Locked PDF File", 4, true},
    {".pdfe", "Encrypted_PDF_File", "Encrypted PDF File", 5, true},
    {".pptl", "Locked_PowerPoint_File", "Locked PowerPoint File", 6, true},
    {".ppte", "Encrypted_PowerPoint_File", "Encrypted PowerPoint File", 7, true},
    {".kvbk", "Karvelo_BackupFile", "Karvelo_BackupFile", 8, false},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::span<const FileType> fileTypes() { return kFileTypes; }

// Only A to Z are folded, so bytes outside ASCII must match exactly.
bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool isFileTypeValueKey(std::string_view keyPath) {
    for (const FileType& t : kFileTypes) {
        // Example: "locked_word_file\DefaultIcon" matches, while
        // "Karvelo_BackupFile\shell\open\command" does not, as that type has openCommand false.
        const std::string type = t.typeKey;
        if (sameKey(keyPath, t.extension) || sameKey(keyPath, type) || sameKey(keyPath, type + "\\DefaultIcon") ||
            (t.openCommand && sameKey(keyPath, type + "\\shell\\open\\command")))
            return true;
    }
    return false;
}

}  // namespace karvelo
