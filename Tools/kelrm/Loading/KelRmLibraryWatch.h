// While a KelRmLibraryWatch lives, what the resource manager would tell a
// user or a developer is collected instead of shown: its message boxes
// (the support library's box handler, and MessageBoxW as imported by
// KelResMgr.dll for a box no handler took) and its check reports (through
// the support library's check handler). A command-line tool must not pop up
// windows, and the texts are part of the answer.
#pragma once

#include <KelSystemToolsExtras.h>

#include <string>
#include <vector>

class KelRmLibraryWatch
{
public:
    struct Check
    {
        std::wstring source;
        int line;
        std::wstring text;
    };

    KelRmLibraryWatch();
    ~KelRmLibraryWatch();
    KelRmLibraryWatch(const KelRmLibraryWatch&) = delete;
    KelRmLibraryWatch& operator=(const KelRmLibraryWatch&) = delete;

    // False when the boxes could not be intercepted (they are then shown).
    bool CapturesBoxes() const { return m_patched; }
    const std::vector<std::wstring>& Boxes() const;
    const std::vector<Check>& Checks() const { return m_checks; }

private:
    bool m_patched;
    KelMessageBoxHandler m_previousBoxes = nullptr;
    std::vector<Check> m_checks;
};
