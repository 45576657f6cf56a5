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
    std::string bytes = KelRmReadFileBytes(path);
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    if (i < bytes.size() && bytes[i] == '<')
        return KelRmParseXliff(bytes, path);
    if (i < bytes.size() && (bytes[i] == '#' || bytes.compare(i, 3, "msg") == 0))
        return KelRmParsePo(bytes, path);
    throw KelRmToolError{path, L"neither a PO nor an XLIFF file"};
}
