// The support library's box handler and its switch of the UI culture, on
// their own (what KelResMgr makes of them is tested with the manager).
#include <KelSystemToolsExtras.h>
#include <KelTestHarness.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

BOOL Decline(void*, const wchar_t*, const wchar_t*, UINT)
{
    return FALSE;
}

BOOL Take(void* pContext, const wchar_t* pszText, const wchar_t* pszCaption, UINT uStyle)
{
    *static_cast<std::wstring*>(pContext) = std::wstring(pszCaption) + L"|" + pszText + L"|" + std::to_wstring(uStyle);
    return TRUE;
}

TEST(KelMessageBoxHandler, InstallsReturnsThePreviousAndDelivers)
{
    std::wstring taken;
    EXPECT_EQ(nullptr, KelSetMessageBoxHandler(&Take, &taken));
    EXPECT_TRUE(KelDeliverMessageBox(L"text", L"caption", MB_OK));
    EXPECT_EQ(L"caption|text|0", taken);
    EXPECT_EQ(IDOK, KelMessageBox(nullptr, nullptr, nullptr, MB_ICONEXCLAMATION));
    EXPECT_EQ(L"||48", taken);

    // A handler that declines leaves the box to the caller on a station
    // someone sees. The tests' Wine prefix draws with the null graphics
    // driver: nobody sees its desktop, though its station says visible, and
    // the box is delivered (reported) instead.
    EXPECT_EQ(&Take, KelSetMessageBoxHandler(&Decline, nullptr));
    USEROBJECTFLAGS flags = {};
    DWORD cb = 0;
    if (GetPropW(GetDesktopWindow(), L"__wine_display_device_guid") != nullptr) {
        EXPECT_TRUE(KelDeliverMessageBox(L"text", L"caption", MB_OK));
    } else if (GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof(flags), &cb) &&
               (flags.dwFlags & WSF_VISIBLE) != 0) {
        EXPECT_FALSE(KelDeliverMessageBox(L"text", L"caption", MB_OK));
    }
    EXPECT_EQ(&Decline, KelSetMessageBoxHandler(nullptr, nullptr));
    EXPECT_EQ(nullptr, KelSetMessageBoxHandler(nullptr, nullptr));
}

struct Calls
{
    std::vector<std::wstring> names;
};

void Reloader(void* pContext, const wchar_t* pszCulture)
{
    static_cast<Calls*>(pContext)->names.push_back(std::wstring(L"reload ") + pszCulture);
}

void Listener(void* pContext, const wchar_t* pszCulture)
{
    // The override is in force when a listener hears of it.
    static_cast<Calls*>(pContext)->names.push_back(std::wstring(L"listen ") + pszCulture + L" " +
                                                   KelGetUiCultureOverride());
}

TEST(KelSwitchUiCulture, ReloadersFirstThenListenersInTheirOrder)
{
    Calls calls;
    ASSERT_TRUE(KelAddUiCultureListener(&Listener, &calls));
    ASSERT_TRUE(KelAddUiCultureReloader(&Reloader, &calls));
    EXPECT_FALSE(KelAddUiCultureListener(nullptr, &calls));

    EXPECT_TRUE(KelSwitchUiCulture(L"fr-fr"));
    EXPECT_EQ((std::vector<std::wstring>{L"reload fr-fr", L"listen fr-fr fr-fr"}), calls.names);

    // No culture: no change, nobody called.
    EXPECT_FALSE(KelSwitchUiCulture(L"a\\b"));
    EXPECT_FALSE(KelSwitchUiCulture(nullptr));
    EXPECT_EQ(std::wstring(L"fr-fr"), KelGetUiCultureOverride());
    EXPECT_EQ(2u, calls.names.size());

    EXPECT_TRUE(KelRemoveUiCultureListener(&Listener, &calls));
    EXPECT_FALSE(KelRemoveUiCultureListener(&Listener, &calls));
    EXPECT_TRUE(KelRemoveUiCultureReloader(&Reloader, &calls));
    EXPECT_TRUE(KelSwitchUiCulture(L"de-DE"));
    EXPECT_EQ(2u, calls.names.size());
    KelClearUiCulture();
}

// Listeners that change the listeners, or switch again, while a switch calls
// them out.
struct Acting
{
    std::vector<std::wstring>* pLog;
    const wchar_t* pszName;
    std::function<void(const wchar_t*)> act;
};

void ActingListener(void* pContext, const wchar_t* pszCulture)
{
    Acting* pActing = static_cast<Acting*>(pContext);
    pActing->pLog->push_back(std::wstring(pActing->pszName) + L" " + pszCulture);
    if (pActing->act)
        pActing->act(pszCulture);
}

TEST(KelSwitchUiCulture, ListenersChangedOrSwitchingFromAListener)
{
    std::vector<std::wstring> log;
    Acting first{&log, L"first", nullptr};
    Acting second{&log, L"second", nullptr};
    Acting third{&log, L"third", nullptr};
    Acting added{&log, L"added", nullptr};
    ASSERT_TRUE(KelAddUiCultureListener(&ActingListener, &first));
    ASSERT_TRUE(KelAddUiCultureListener(&ActingListener, &second));
    ASSERT_TRUE(KelAddUiCultureListener(&ActingListener, &third));

    // The first takes the second off (whose context may go with it) and
    // adds another: the second is not called any more, the new one from the
    // next switch on.
    first.act = [&](const wchar_t*) {
        EXPECT_TRUE(KelRemoveUiCultureListener(&ActingListener, &second));
        EXPECT_TRUE(KelAddUiCultureListener(&ActingListener, &added));
        first.act = nullptr;
    };
    EXPECT_TRUE(KelSwitchUiCulture(L"fr-FR"));
    EXPECT_EQ((std::vector<std::wstring>{L"first fr-FR", L"third fr-FR"}), log);
    log.clear();

    // The first switches again: everyone hears the newer culture, once,
    // and nobody hears the older one after it.
    first.act = [&](const wchar_t* pszCulture) {
        if (std::wstring(pszCulture) == L"de-DE") {
            EXPECT_TRUE(KelSwitchUiCulture(L"it-IT"));
        }
    };
    EXPECT_TRUE(KelSwitchUiCulture(L"de-DE"));
    EXPECT_EQ((std::vector<std::wstring>{L"first de-DE", L"first it-IT", L"third it-IT", L"added it-IT"}), log);
    EXPECT_EQ(std::wstring(L"it-IT"), KelGetUiCultureOverride());

    EXPECT_TRUE(KelRemoveUiCultureListener(&ActingListener, &first));
    EXPECT_TRUE(KelRemoveUiCultureListener(&ActingListener, &third));
    EXPECT_TRUE(KelRemoveUiCultureListener(&ActingListener, &added));
    KelClearUiCulture();
}

}  // namespace
