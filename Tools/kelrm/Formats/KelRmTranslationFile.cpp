/*
 * Picks the format of a translation file: by the caller's choice when writing, by the first bytes
 * when reading. Reading looks past a UTF-8 mark and leading white space, settles UTF-16 first,
 * then takes '<' for XLIFF and '#' or "msg" for PO. The parsers receive the bytes untouched, mark
 * included.
 */
#include "Formats/KelRmTranslationFile.h"

#include "Files/KelRmFiles.h"
#include "Formats/KelRmPoFile.h"
#include "Formats/KelRmXliffFile.h"
#include "Text/KelRmToolText.h"

std::string KelRmWriteTranslation(const KelRmTranslation& translation, KelRmTranslationFormat format)
{
    return format == KelRmTranslationFormat::Po ? KelRmWritePo(translation) : KelRmWriteXliff(translation);
}

KelRmTranslation KelRmReadTranslation(const std::wstring& path)
{
    const bool standardInput = path == L"-";
    std::string bytes = standardInput ? KelRmReadStandardInput() : KelRmReadFileBytes(path);
    const std::wstring name = standardInput ? std::wstring(L"standard input") : path;
    // This position serves only the format test; an empty or blank file leaves it at the end and
    // reaches the final throw.
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    // UTF-16 (with or without its mark) is XML here: a PO file is never UTF-16.
    bool utf16 =
        bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0 ||
        (bytes.size() >= 2 && ((bytes[0] == '<' && bytes[1] == '\0') || (bytes[0] == '\0' && bytes[1] == '<')));
    if (utf16) {
        // msgfmt reads no UTF-16 PO file: say what the file is rather than what XML makes of it.
        size_t first = bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0 ? 2 : 0;
        // Without a mark, the zero byte's place tells the order: '<' then 0 is little-endian.
        // bytes[1] exists here, since the unmarked test required two bytes.
        const bool little = bytes.compare(0, 2, "\xFF\xFE") == 0 || (first == 0 && bytes[1] == '\0');
        std::string ascii;
        // Eight characters are enough to recognize "msg". Leading white space is not counted, and
        // the first unit with a nonzero high byte ends the scan.
        for (size_t k = first; k + 1 < bytes.size() && ascii.size() < 8; k += 2) {
            char c = little ? bytes[k] : bytes[k + 1];
            char other = little ? bytes[k + 1] : bytes[k];
            if (other != '\0')
                break;
            if (ascii.empty() && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
                continue;
            ascii += c;
        }
        if (!ascii.empty() && (ascii[0] == '#' || ascii.compare(0, 3, "msg") == 0))
            throw KelRmToolError{name, L"a PO file in UTF-16, which gettext's tools do not read: save it as UTF-8 "
                                       L"(iconv -f UTF-16 -t UTF-8)"};
    }
    if (utf16 || (i < bytes.size() && bytes[i] == '<'))
        return KelRmParseXliff(bytes, name);
    if (i < bytes.size() && (bytes[i] == '#' || bytes.compare(i, 3, "msg") == 0))
        return KelRmParsePo(bytes, name);
    throw KelRmToolError{name, L"neither a PO nor an XLIFF file"};
}
