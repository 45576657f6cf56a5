/*
 * Collects the checks reported while a recorder lives, so that a test can count, find or print
 * them. The constructor registers the static Handler with the object's address as context, and the
 * destructor removes the same pair; Handler casts that address back to append to m_checks, which
 * the queries scan in order of arrival.
 */
#include "KelTestHarness.h"

KelCheckRecorder::KelCheckRecorder()
{
    KelInstallCheckHandler(&KelCheckRecorder::Handler, this);
}

KelCheckRecorder::~KelCheckRecorder()
{
    KelRemoveCheckHandler(&KelCheckRecorder::Handler, this);
}

BOOL KelCheckRecorder::Handler(void* pContext, const wchar_t* pszSource, int nLine, const wchar_t* pszCheck,
                               int nCategory)
{
    static_cast<KelCheckRecorder*>(pContext)->m_checks.push_back({pszSource, nLine, pszCheck, nCategory});
    return FALSE;
}

size_t KelCheckRecorder::Count(const std::wstring& text) const
{
    size_t n = 0;
    for (const KelRecordedCheck& check : m_checks) {
        if (check.text == text)
            ++n;
    }
    return n;
}

// Returns the first exact match; it points into m_checks, so use it before further checks are
// recorded.
const KelRecordedCheck* KelCheckRecorder::Find(const std::wstring& text) const
{
    for (const KelRecordedCheck& check : m_checks) {
        if (check.text == text)
            return &check;
    }
    return nullptr;
}

std::string KelCheckRecorder::Describe() const
{
    std::string out;
    for (const KelRecordedCheck& check : m_checks) {
        out += KelNarrow(check.source) + "(" + std::to_string(check.line) + ") [" + std::to_string(check.category) +
               "]: " + KelNarrow(check.text) + "\n";
    }
    return out;
}
