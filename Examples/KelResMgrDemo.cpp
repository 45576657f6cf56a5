// KelResMgrDemo [culture]: a client module of the Resource Manager.
//
// It registers its resource DLL by its own path, prints a few strings and
// formatted messages in the culture asked for (default: the user's UI
// culture) together with the file that served them, shows a culture without
// a folder falling back, asks for a string that does not exist (printing the
// library's message box, which its box handler receives instead of the
// screen), serves a text translated from an older English one as today's
// English (the stale-text policy), switches the UI culture while running (a
// listener reads its strings again), prints a message that counts in three
// cultures, and unregisters.
#include <KelResMgr.h>

#include "KelDemoCounts.h"
#include "KelDemoOutput.h"
#include "KelDemoStrings.h"

#include <string>
#include <vector>

namespace {

const wchar_t kModuleKey[] = L"KelResMgrDemo";
const wchar_t kFallbackKey[] = L"KelResMgrDemo.NoFolder";
// A culture for which the demo ships no folder.
const wchar_t kCultureWithoutFolder[] = L"it-IT";

std::wstring CurrentUiCulture()
{
    return KelGetCultureName(KelGetUiCulture(KelGetCurrentCultureContext()));
}

void PrintServedBy(const CString& key)
{
    CString path;
    KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
    if (pManager != nullptr && pManager->GetDllPath(key, path, false) && !path.IsEmpty()) {
        KelDemoPrintField(L"served by", path);
    } else {
        KelDemoPrintField(L"served by", L"(no resource DLL found)");
    }
}

void PrintString(const CString& key, UINT nID, const wchar_t* pszLabel)
{
    KelRmCString text;
    if (text.LoadStringW(key, nID, FALSE) != 0) {
        KelDemoPrintField(pszLabel, text);
    } else {
        KelDemoPrintField(pszLabel, L"(not found)");
    }
}

// The library's message boxes, as its box handler received them.
std::vector<std::wstring> g_boxes;

BOOL KeepBox(void* /*pContext*/, const wchar_t* pszText, const wchar_t* /*pszCaption*/, UINT /*uStyle*/)
{
    g_boxes.push_back(pszText);
    return TRUE;  // handled: no box on the screen
}

void PrintBoxes()
{
    for (const std::wstring& text : g_boxes) {
        KelDemoPrintField(L"message box", text.c_str());
    }
    g_boxes.clear();
}

// What the library reports of a DLL made from another version of its
// reference (its check reporter), kept for printing.
std::vector<std::wstring> g_stale;

BOOL KeepStaleReport(void* /*pContext*/, const wchar_t* /*pszSource*/, int /*nLine*/, const wchar_t* pszCheck,
                     int /*nCategory*/)
{
    if (std::wstring(pszCheck).find(L" was made from ") != std::wstring::npos) {
        g_stale.push_back(pszCheck);
    }
    return FALSE;  // no break into a debugger
}

// Told of a switch once every module has moved: what an application does to
// reload its captions and menus.
void OnUiCultureSwitched(void* pContext, const wchar_t* pszCulture)
{
    const CString& key = *static_cast<const CString*>(pContext);
    KelDemoPrintField(L"listener", (std::wstring(L"UI culture now ") + pszCulture).c_str());
    PrintString(key, IDS_DEMO_TITLE, L"title");
    PrintString(key, IDS_DEMO_GREETING, L"greeting");
}

std::wstring ExeFolder(std::wstring& exePath)
{
    wchar_t buffer[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    exePath = buffer;
    return exePath.substr(0, exePath.find_last_of(L'\\') + 1);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 2) {
        KelDemoPrintLine(L"usage: KelResMgrDemo [culture]   e.g. en-US, de-DE, fr-FR");
        return 2;
    }
    if (argc == 2 && !KelSetUiCulture(argv[1])) {
        KelDemoPrintLine((std::wstring(L"not a culture name: ") + argv[1]).c_str());
        return 2;
    }

    KelSetMessageBoxHandler(&KeepBox, nullptr);
    KelInstallCheckHandler(&KeepStaleReport, nullptr);

    std::wstring exePath;
    std::wstring folder = ExeFolder(exePath);
    const CString key(kModuleKey);

    KelDemoPrintLine((L"== Culture " + CurrentUiCulture()).c_str());
    if (!KelRmRegisterResourceDllFromPathW(kModuleKey, exePath.c_str())) {
        KelDemoPrintLine(L"registration failed");
        return 1;
    }
    PrintBoxes();
    PrintServedBy(key);
    PrintString(key, IDS_DEMO_TITLE, L"title");
    PrintString(key, IDS_DEMO_GREETING, L"greeting");
    PrintString(key, IDS_DEMO_ORIGIN, L"origin");

    KelRmCString message;
    message.FormatMessage(key, IDS_DEMO_MESSAGES, L"Anna", 3u);
    KelDemoPrintField(L"FormatMessage", message);
    KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
    HINSTANCE hInst = pManager != nullptr ? pManager->GetInstanceHandle(key, false) : nullptr;
    if (hInst != nullptr) {
        message.Format(hInst, IDS_DEMO_SAVED, 7, 9);
        KelDemoPrintField(L"Format", message);
    }

    // A translation made from an older English text is stale: the library
    // says so once, and with the fallback policy serves today's English.
    for (const std::wstring& report : g_stale) {
        KelDemoPrintField(L"check", report.c_str());
    }
    g_stale.clear();
    KelSetStaleTextPolicy(KEL_STALE_FALLBACK);
    PrintString(key, IDS_DEMO_ORIGIN, L"origin, stale texts from the next culture");
    KelSetStaleTextPolicy(KEL_STALE_SERVE);

    // A culture without a folder: the search moves on to the fallback culture.
    std::wstring previous = CurrentUiCulture();
    KelSetUiCulture(kCultureWithoutFolder);
    KelDemoPrintLine((std::wstring(L"== Culture ") + kCultureWithoutFolder + L" (no folder: falls back)").c_str());
    KelRmRegisterResourceDllW(kFallbackKey, folder.c_str(), L"KelResMgrDemo");
    PrintBoxes();
    PrintServedBy(CString(kFallbackKey));
    PrintString(CString(kFallbackKey), IDS_DEMO_GREETING, L"greeting");
    KelRmUnregisterResourceDllW(kFallbackKey);
    if (argc == 2) {
        KelSetUiCulture(previous.c_str());
    } else {
        KelClearUiCulture();
    }

    KelDemoPrintLine(L"== A string that does not exist");
    KelRmCString missing;
    int nLoaded = missing.LoadStringW(key, IDS_DEMO_MISSING);
    KelDemoPrintField(L"LoadStringW", nLoaded != 0 ? L"loaded" : L"0 (not found)");
    PrintBoxes();

    // Switching while running: the module moves to the new culture's DLL,
    // then the listener hears of it.
    const std::wstring target = CurrentUiCulture() == L"fr-FR" ? L"de-DE" : L"fr-FR";
    KelDemoPrintLine((L"== Switching from " + CurrentUiCulture() + L" to " + target).c_str());
    KelAddUiCultureListener(&OnUiCultureSwitched, const_cast<CString*>(&key));
    KelSwitchUiCulture(target.c_str());
    KelRemoveUiCultureListener(&OnUiCultureSwitched, const_cast<CString*>(&key));
    PrintServedBy(key);
    PrintBoxes();

    // A message that counts, each culture with its own plural rules.
    KelDemoPrintLine(L"== Counting in de-DE, fr-FR and pl-PL (1, 2, 5, 22, 0)");
    for (const wchar_t* pszCulture : {L"de-DE", L"fr-FR", L"pl-PL"})
        KelDemoPrintField(pszCulture, KelDemoCounts(pszCulture).c_str());

    KelRmUnregisterResourceDllW(kModuleKey);
    KelDemoPrintLine(L"== Unregistered");
    PrintBoxes();
    return 0;
}
