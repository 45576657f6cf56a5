// Catches the message boxes of KelResMgr.dll: its import of MessageBoxW is
// pointed at a function that keeps the text, so the demo can print what the
// user would have seen (and nothing waits for a click).
#pragma once

#include <string>
#include <vector>

class KelDemoBoxCapture
{
public:
    // Patches the import table of the loaded KelResMgr.dll; IsActive tells
    // whether that worked.
    KelDemoBoxCapture();
    ~KelDemoBoxCapture();
    KelDemoBoxCapture(const KelDemoBoxCapture&) = delete;
    KelDemoBoxCapture& operator=(const KelDemoBoxCapture&) = delete;

    bool IsActive() const { return m_pSlot != nullptr; }
    // The texts shown since the last call, oldest first.
    std::vector<std::wstring> TakeTexts();

private:
    void** m_pSlot;
    void* m_pOriginal;
};
