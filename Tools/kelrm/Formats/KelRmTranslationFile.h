// A translation file on disk in either of the formats translators' tools
// read (gettext PO and XLIFF 1.2): the one place that knows both, so that
// neither format has to know the other.
#pragma once

#include "Formats/KelRmTranslation.h"

#include <string>

enum class KelRmTranslationFormat
{
    Po,
    Xliff
};

// The file as bytes (UTF-8) in the given format.
std::string KelRmWriteTranslation(const KelRmTranslation& translation, KelRmTranslationFormat format);

// Reads a PO or an XLIFF file, recognised by its content; "-" reads standard
// input. Throws KelRmToolError naming path and the line of the first fault.
KelRmTranslation KelRmReadTranslation(const std::wstring& path);
