// The manager in a real process: many threads at once, and a C runtime
// locale that changes between calls.
#include "KelRmTestHarness.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace {

// Calls of a listener that began or went on after its removal returned.
std::atomic<int> g_nUsedAfterRemoval{0};

// What KelResMgr.dll does that the test cannot see from its results, counted
// from any thread: its loads and frees of DLLs (every load must be freed
// exactly once, and nothing freed that was not loaded), its boxes and its
// check reports. The harness's own observers are for one thread.
class ThreadSafeObserver
{
public:
    ThreadSafeObserver()
        : m_module(KelFindLoadedModule(L"KelResMgr.dll")),
          m_loadEx(m_module, "LoadLibraryExW", reinterpret_cast<const void*>(&LoadEx)),
          m_load(m_module, "LoadLibraryW", reinterpret_cast<const void*>(&Load)),
          m_free(m_module, "FreeLibrary", reinterpret_cast<const void*>(&Free)),
          m_box(m_module, "MessageBoxW", reinterpret_cast<const void*>(&Box))
    {
        s_pThis = this;
        KelInstallCheckHandler(&Check, this);
    }
    ~ThreadSafeObserver()
    {
        KelRemoveCheckHandler(&Check, this);
        s_pThis = nullptr;
    }

    bool Installed() const { return m_loadEx.Installed() && m_free.Installed() && m_box.Installed(); }
    // Handles loaded and not yet freed; any handle freed more often than
    // loaded shows as a negative count.
    std::map<HMODULE, int> Outstanding() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::map<HMODULE, int> open;
        for (const auto& entry : m_handles) {
            if (entry.second != 0)
                open.insert(entry);
        }
        return open;
    }
    int Loads() const { return m_nLoads; }
    // Boxes and checks other than the ones a racing lookup may give.
    std::vector<std::wstring> Unexpected() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_unexpected;
    }

private:
    static HMODULE WINAPI LoadEx(LPCWSTR pszPath, HANDLE hFile, DWORD dwFlags)
    {
        HMODULE h = LoadLibraryExW(pszPath, hFile, dwFlags);
        s_pThis->Count(h, +1);
        return h;
    }
    static HMODULE WINAPI Load(LPCWSTR pszPath)
    {
        HMODULE h = LoadLibraryW(pszPath);
        s_pThis->Count(h, +1);
        return h;
    }
    static BOOL WINAPI Free(HMODULE h)
    {
        // Counted first: once freed, the same handle may come back from a
        // load on another thread.
        s_pThis->Count(h, -1);
        return FreeLibrary(h);
    }
    static int WINAPI Box(HWND, LPCWSTR pszText, LPCWSTR, UINT)
    {
        // With no manager a lookup shows the "not correctly installed" box.
        if (std::wstring(pszText) != kFallbackText)
            s_pThis->Unexpected(L"box: " + std::wstring(pszText));
        return IDOK;
    }
    static BOOL Check(void* pContext, const wchar_t* pszSource, int, const wchar_t* pszCheck, int)
    {
        // A lookup that lost the race with an unregistration reports the
        // missing handle; the no-manager box reports "0" from registration.
        const std::wstring source(pszSource), check(pszCheck);
        const bool bExpected = (source == L"Src\\Main\\KelRmResourceManager" && check == L"hInst != NULL") ||
                               (source == L"Src\\Main\\KelResMgrMain" && check == L"0");
        if (!bExpected)
            static_cast<ThreadSafeObserver*>(pContext)->Unexpected(L"check: " + source + L": " + check);
        return FALSE;
    }
    void Count(HMODULE h, int nDelta)
    {
        if (h == nullptr)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handles[h] += nDelta;
        if (nDelta > 0)
            ++m_nLoads;
    }
    void Unexpected(const std::wstring& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_unexpected.push_back(text);
    }

    static ThreadSafeObserver* s_pThis;
    HMODULE m_module;
    KelIatPatch m_loadEx, m_load, m_free, m_box;
    mutable std::mutex m_mutex;
    std::map<HMODULE, int> m_handles;
    int m_nLoads = 0;
    std::vector<std::wstring> m_unexpected;
};

ThreadSafeObserver* ThreadSafeObserver::s_pThis = nullptr;

constexpr int kThreads = 8;
constexpr int kSharedKeys = 4;
constexpr DWORD kRunMilliseconds = 2000;

// One worker: random operations from its own seed, every result checked
// against what the call must give given what this thread holds registered.
// Other threads register and unregister the shared keys and bring the
// manager up and down meanwhile, so a key this thread does not hold may or
// may not be found, but what is found is always the right text.
class Worker
{
public:
    Worker(int nIndex, const CString& folder) : m_nIndex(nIndex), m_folder(folder), m_random(20261223u + nIndex) {}

    void Run(DWORD dwEnd)
    {
        int nSerial = 0;
        while (GetTickCount() < dwEnd && m_failures.size() < 5) {
            switch (m_random() % 5) {
            case 0:
            case 1: {
                // A private key: only this thread registers it.
                wchar_t buffer[32];
                swprintf(buffer, 32, L"T%d-%d", m_nIndex, nSerial++ % 16);
                Held(CString(buffer), m_random() % 2 == 0);
                break;
            }
            case 2:
                Held(SharedKey(), m_random() % 3 == 0);
                break;
            case 3:
                NotHeld(SharedKey());
                break;
            default:
                Formatting();
                break;
            }
            ++m_nOperations;
        }
    }

    const std::vector<std::string>& Failures() const { return m_failures; }
    int Operations() const { return m_nOperations; }

private:
    CString SharedKey()
    {
        wchar_t buffer[16];
        swprintf(buffer, 16, L"Shared%u", static_cast<unsigned>(m_random() % kSharedKeys));
        return CString(buffer);
    }

    void Expect(bool bHolds, const char* pszWhat, const CString& key)
    {
        if (!bHolds)
            m_failures.push_back(std::string(pszWhat) + " for " + KelNarrow(key.GetString()));
    }

    // Registers key (deferred or not), checks every query while it is held,
    // and unregisters it.
    void Held(const CString& key, bool bDeferred)
    {
        const CString base(L"Core");
        const int nRegistered = bDeferred ? KelRmRegisterResourceDllDeferred(key, base, m_folder)
                                          : KelRmRegisterResourceDll(key, base, m_folder);
        Expect(nRegistered != 0, "registration failed", key);
        KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
        Expect(pManager != nullptr, "no manager while registered", key);
        if (pManager != nullptr) {
            Expect(pManager->IsRegistered(key, false), "not registered", key);
            CString path;
            Expect(pManager->GetDllPath(key, path, false) &&
                       std::wstring(path.GetString()).find(L"\\en-US\\CoreRes.dll") != std::wstring::npos,
                   "wrong DLL path", key);
            KelRmCString byInstance;
            Expect(byInstance.LoadStringW(pManager->GetInstanceHandle(key, false), IDS_FIX_CULTURE, FALSE) != 0 &&
                       byInstance == L"Core en-US",
                   "by-instance load failed", key);
        }
        KelRmCString byKey;
        Expect(byKey.LoadStringW(key, IDS_FIX_CULTURE) != 0 && byKey == L"Core en-US", "by-key load failed", key);
        KelRmCString missing;
        Expect(missing.LoadStringW(key, IDS_FIX_MISSING, FALSE) == 0, "missing id found", key);
        KelRmUnregisterResourceDll(key);
    }

    // A key that other threads may or may not hold: found with the right
    // text, or not found; never anything else.
    void NotHeld(const CString& key)
    {
        KelRmCString text;
        const int nResult = text.LoadStringW(key, IDS_FIX_CULTURE, FALSE);
        Expect(nResult == 0 ? text.IsEmpty() : text == L"Core en-US", "racing load gave a wrong text", key);
        if (KelRmResourceManager* pManager = KelRmResourceManager::GetInstance())
            pManager->IsRegistered(key, false);
    }

    void Formatting()
    {
        const CString key(L"Format");
        KelRmRegisterResourceDll(key, CString(L"Core"), m_folder);
        KelRmCString message;
        message.FormatMessage(key, IDS_FIX_MESSAGE, L"Box", 5u);
        Expect(message == L"Box has 5 items.", "FormatMessage", key);
        KelRmCString printf;
        printf.Format(KelRmTestInstance(L"Format"), IDS_FIX_PRINTF, L"Box", 5);
        Expect(printf == L"Box holds 5 items.", "Format", key);
        KelRmUnregisterResourceDll(key);
    }

    int m_nIndex;
    CString m_folder;
    std::mt19937 m_random;
    std::vector<std::string> m_failures;
    int m_nOperations = 0;
};

TEST(Threads, EightThreadsRegisterLoadAndUnregisterWithEveryResultRight)
{
    KelUiCultureOverride ui{L"en-US"};
    ASSERT_TRUE(ui.Applied());
    ThreadSafeObserver observer;
    ASSERT_TRUE(observer.Installed());
    const CString folder(KelRmFixtureFolder().c_str());

    std::vector<Worker> workers;
    for (int i = 0; i < kThreads; ++i)
        workers.emplace_back(i, folder);
    const DWORD dwEnd = GetTickCount() + kRunMilliseconds;
    std::vector<std::thread> threads;
    for (Worker& worker : workers)
        threads.emplace_back([&worker, dwEnd] { worker.Run(dwEnd); });
    for (std::thread& thread : threads)
        thread.join();

    int nOperations = 0;
    for (const Worker& worker : workers) {
        nOperations += worker.Operations();
        for (const std::string& failure : worker.Failures())
            ADD_FAILURE() << failure;
    }
    EXPECT_GT(nOperations, kThreads * 10);
    for (const std::wstring& text : observer.Unexpected())
        ADD_FAILURE() << KelNarrow(text);
    // Everything was unregistered: every DLL the library loaded is freed once,
    // and the manager is gone.
    EXPECT_GT(observer.Loads(), kThreads);
    for (const auto& entry : observer.Outstanding())
        ADD_FAILURE() << "handle " << entry.first << " loaded-freed " << entry.second;
    KelMessageBoxCapture boxes;
    EXPECT_EQ(nullptr, KelRmResourceManager::GetInstance());
}

// Runs body on n threads released together; returns when all are done.
template <typename F>
void OnThreadsAtOnce(int n, F body)
{
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() != n) {
                SwitchToThread();
            }
            body(i);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

TEST(Threads, DeferredModuleIsLoadedOnceWhenEightThreadsAskAtOnce)
{
    KelUiCultureOverride ui{L"en-US"};
    ThreadSafeObserver observer;
    ASSERT_TRUE(observer.Installed());
    const CString key(L"Lazy");
    ASSERT_NE(0, KelRmRegisterResourceDllDeferred(key, CString(L"Core"), CString(KelRmFixtureFolder().c_str())));
    const int nLoadsBefore = observer.Loads();
    std::atomic<int> nRight{0};
    OnThreadsAtOnce(kThreads, [&](int) {
        KelRmCString text;
        if (text.LoadStringW(key, IDS_FIX_CULTURE) != 0 && text == L"Core en-US")
            ++nRight;
    });
    EXPECT_EQ(kThreads, nRight.load());
    EXPECT_EQ(1, observer.Loads() - nLoadsBefore);
    KelRmUnregisterResourceDll(key);
    EXPECT_TRUE(observer.Outstanding().empty());
    for (const std::wstring& text : observer.Unexpected())
        ADD_FAILURE() << KelNarrow(text);
}

// While one thread's not-found box is up, every other thread goes on: it
// loads, registers and unregisters, and its own not-found report is its own
// (not the fallback a nested report on the same thread would give).
class BoxOnOneThread : public KelRmCoreClientTest
{
protected:
    static int WINAPI Box(HWND, LPCWSTR pszText, LPCWSTR, UINT)
    {
        BoxOnOneThread* pThis = s_pThis;
        bool bFirst = false;
        {
            std::lock_guard<std::mutex> lock(pThis->m_mutex);
            pThis->m_texts.push_back(pszText);
            bFirst = pThis->m_texts.size() == 1;
        }
        if (bFirst) {
            SetEvent(pThis->m_firstUp);
            WaitForSingleObject(pThis->m_secondSeen, 20000);
        } else {
            SetEvent(pThis->m_secondSeen);
        }
        return IDOK;
    }

    static BoxOnOneThread* s_pThis;
    HANDLE m_firstUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_secondSeen = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::mutex m_mutex;
    std::vector<std::wstring> m_texts;
};

BoxOnOneThread* BoxOnOneThread::s_pThis = nullptr;

TEST_F(BoxOnOneThread, StopsNoOtherThreadAndSwallowsNoOtherReport)
{
    ASSERT_NO_FATAL_FAILURE(RegisterCore());
    s_pThis = this;
    KelIatPatch patch(KelFindLoadedModule(L"KelResMgr.dll"), "MessageBoxW", reinterpret_cast<const void*>(&Box));
    ASSERT_TRUE(patch.Installed());
    std::thread first([this] {
        KelRmCString text;
        text.LoadStringW(key, IDS_FIX_MISSING);
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_firstUp, 20000));

    KelRmCString text;
    EXPECT_NE(0, text.LoadStringW(key, IDS_FIX_CULTURE));
    EXPECT_TRUE(KelRmTestIsRegistered(L"Core"));
    const CString other(L"Other");
    EXPECT_NE(0, KelRmRegisterResourceDll(other, CString(L"Core"), CString(KelRmFixtureFolder().c_str())));
    KelRmUnregisterResourceDll(other);
    EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING));
    first.join();

    const std::wstring expected = L"Cannot find the resource string\r\nnumber 7 of the module Core.";
    EXPECT_EQ((std::vector<std::wstring>{expected, expected}), m_texts);
    CloseHandle(m_firstUp);
    CloseHandle(m_secondSeen);
}

// A check handler may call the library again: no lock is held while it runs.
TEST(Threads, CheckHandlerMayCallTheLibraryAgain)
{
    KelUiCultureOverride ui{L"en-US"};
    KelMessageBoxCapture boxes;
    const CString key(L"Core");
    // Twice: the unregistration of an unknown key below still ends one.
    ASSERT_NE(0, KelRmRegisterResourceDll(key, CString(L"Core"), CString(KelRmFixtureFolder().c_str())));
    ASSERT_NE(0, KelRmRegisterResourceDll(key, CString(L"Core"), CString(KelRmFixtureFolder().c_str())));
    struct Context
    {
        int nCalls = 0;
        int nLoaded = 0;
    } context;
    auto handler = [](void* pContext, const wchar_t*, int, const wchar_t*, int) -> BOOL {
        auto* pCalls = static_cast<Context*>(pContext);
        ++pCalls->nCalls;
        KelRmCString text;
        if (text.LoadStringW(CString(L"Core"), IDS_FIX_CULTURE, FALSE) != 0 && KelRmTestIsRegistered(L"Core"))
            ++pCalls->nLoaded;
        return FALSE;
    };
    KelInstallCheckHandler(handler, &context);
    KelRmTestInstance(L"Unknown");                    // "hInst != NULL", from a lookup
    KelRmUnregisterResourceDll(CString(L"Unknown"));  // "0", from an unregistration
    KelRemoveCheckHandler(handler, &context);
    EXPECT_EQ(2, context.nCalls);
    EXPECT_EQ(2, context.nLoaded);
    KelRmUnregisterResourceDll(key);
}

// Keys beyond ASCII under the C locale and a German one: registered,
// looked up and unregistered under each in every order, the manager answers
// as the runtime's comparison does at the time of each call, and what is
// unregistered is gone under any locale.
TEST(Locales, KeysBeyondAsciiAnswerAsTheComparisonOfTheMomentDoes)
{
    KelUiCultureOverride ui{L"en-US"};
    KelMessageBoxCapture boxes;
    KelCheckRecorder checks;
    KelLoaderRecorder loads;
    ASSERT_TRUE(loads.Installed());
    const CString folder(KelRmFixtureFolder().c_str());
    // Keeps the manager, so that an object left behind in the index would
    // still be reachable after its unregistration.
    ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Base"), CString(L"Core"), folder));
    const char* const locales[] = {"C", "German_Germany.1252"};
    ASSERT_NE(nullptr, setlocale(LC_ALL, locales[1]));
    setlocale(LC_ALL, "C");
    const CString key(L"\u00C4rger");        // Ärger
    const CString otherCase(L"\u00E4RGER");  // äRGER
    for (int order = 0; order < 8; ++order) {
        const char* pszRegister = locales[order & 1];
        const char* pszLookup = locales[(order >> 1) & 1];
        const char* pszUnregister = locales[(order >> 2) & 1];
        SCOPED_TRACE(std::string("register ") + pszRegister + ", look up " + pszLookup + ", unregister " +
                     pszUnregister);
        setlocale(LC_ALL, pszRegister);
        ASSERT_NE(0, KelRmRegisterResourceDll(key, CString(L"Core"), folder));
        KelRmCString text;
        EXPECT_NE(0, text.LoadStringW(key, IDS_FIX_CULTURE));

        setlocale(LC_ALL, pszLookup);
        EXPECT_TRUE(KelRmTestIsRegistered(key));
        EXPECT_EQ(key.CompareNoCase(otherCase) == 0, KelRmTestIsRegistered(otherCase));
        EXPECT_NE(0, text.LoadStringW(key, IDS_FIX_CULTURE));
        EXPECT_EQ(L"Core en-US", std::wstring(text.GetString()));

        setlocale(LC_ALL, pszUnregister);
        KelRmUnregisterResourceDll(key);
        for (const char* pszAfter : locales) {
            setlocale(LC_ALL, pszAfter);
            EXPECT_FALSE(KelRmTestIsRegistered(key));
            EXPECT_FALSE(KelRmTestIsRegistered(otherCase));
            EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_CULTURE, FALSE));
        }
        setlocale(LC_ALL, "C");
    }
    EXPECT_EQ(0u, checks.Count(L"0")) << checks.Describe();
    KelRmUnregisterResourceDll(CString(L"Base"));
    EXPECT_EQ(0, loads.Outstanding());
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

// Two keys that the C locale tells apart and a German one may call equal:
// under each locale, each text (the registered strings themselves, which
// share the registered texts, and new copies) is answered by the first module
// registered whose key the comparison of the moment calls equal.
TEST(Locales, KeysEqualUnderOneLocaleOnlyAnswerWithTheFirstRegistered)
{
    KelUiCultureOverride ui{L"en-US"};
    KelMessageBoxCapture boxes;
    KelLoaderRecorder loads;
    setlocale(LC_ALL, "C");
    const CString first(L"\u00C4rger");   // Ärger
    const CString second(L"\u00E4rger");  // ärger
    ASSERT_NE(0, first.CompareNoCase(second));
    ASSERT_NE(0, KelRmRegisterResourceDll(first, CString(L"Core"), CString(KelRmFixtureFolder().c_str())));
    KelCultureContext german = KelCreateCultureContext(L"de-DE", nullptr, nullptr);
    ASSERT_NE(nullptr, german);
    ASSERT_TRUE(KelRmRegisterCultureResourceDllW(second, KelRmFixtureFolder().c_str(), L"Core", german));
    KelDestroyCultureContext(german);

    for (const char* pszLocale : {"C", "German_Germany.1252", "C"}) {
        ASSERT_NE(nullptr, setlocale(LC_ALL, pszLocale));
        for (const CString& key : {first, second, CString(first.GetString()), CString(second.GetString())}) {
            SCOPED_TRACE(std::string(pszLocale) + ", key " + KelNarrow(key.GetString()));
            const std::wstring expected =
                key.CompareNoCase(first) == 0 ? L"Core en-US" : L"Kern de-DE, Gr\u00FC\u00DFe";
            KelRmCString text;
            EXPECT_NE(0, text.LoadStringW(key, IDS_FIX_CULTURE));
            EXPECT_EQ(expected, std::wstring(text.GetString()));
        }
    }
    setlocale(LC_ALL, "C");
    KelRmUnregisterResourceDll(second);
    KelRmUnregisterResourceDll(first);
    EXPECT_EQ(0, loads.Outstanding());
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

// Registrations and unregistrations of a key back to back on one thread
// while eight threads load its strings: no load waits for long (a starved
// load waits for the whole run), and every load that finds the key gets its
// text (between an unregistration and the next registration there is none:
// the not-found box then).
TEST(Threads, LoadsGoOnWhileAnotherThreadRegistersTheKeyBackToBack)
{
    KelUiCultureOverride ui{L"en-US"};
    ThreadSafeObserver observer;
    ASSERT_TRUE(observer.Installed());
    const CString key(L"Churned");
    const CString folder(KelRmFixtureFolder().c_str());
    // The manager stays while the key comes and goes.
    ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Anchor"), CString(L"Core"), folder));
    std::atomic<bool> bStop{false};
    std::atomic<long long> nChurns{0};
    std::thread churn([&] {
        while (!bStop.load()) {
            KelRmRegisterResourceDll(key, CString(L"Core"), folder);
            KelRmUnregisterResourceDll(key);
            ++nChurns;
        }
    });
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    constexpr int kReaders = 8;
    std::vector<long long> longest(kReaders, 0);
    std::vector<long long> loads(kReaders, 0);
    std::vector<int> wrong(kReaders, 0);
    const DWORD dwEnd = GetTickCount() + 3000;
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.emplace_back([&, i] {
            KelRmCString text;
            while (GetTickCount() < dwEnd) {
                LARGE_INTEGER before, after;
                QueryPerformanceCounter(&before);
                const int nLoaded = text.LoadStringW(key, IDS_FIX_CULTURE);
                QueryPerformanceCounter(&after);
                longest[i] = std::max(longest[i], after.QuadPart - before.QuadPart);
                ++loads[i];
                // Between an unregistration and the next registration there
                // is no such key: no text then.
                wrong[i] += nLoaded != 0 && text != L"Core en-US" ? 1 : 0;
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    bStop = true;
    churn.join();
    KelRmUnregisterResourceDll(CString(L"Anchor"));
    EXPECT_GT(nChurns.load(), 100);
    for (int i = 0; i < kReaders; ++i) {
        SCOPED_TRACE("reader " + std::to_string(i) + ", " + std::to_string(loads[i]) + " loads");
        // A bound no fair lock comes near, not a measure of speed.
        EXPECT_LT(longest[i], frequency.QuadPart) << "longest load " << (1000.0 * longest[i] / frequency.QuadPart)
                                                  << " ms";
        EXPECT_EQ(0, wrong[i]);
    }
    for (const auto& entry : observer.Outstanding())
        ADD_FAILURE() << "handle " << entry.first << " loaded-freed " << entry.second;
}

// --- Switches of the UI culture from several threads ----------------------

// What one listener heard, in order.
struct Heard
{
    std::mutex lock;
    std::vector<std::wstring> cultures;
    static void Listen(void* pContext, const wchar_t* pszCulture)
    {
        Heard* pHeard = static_cast<Heard*>(pContext);
        std::lock_guard<std::mutex> guard(pHeard->lock);
        pHeard->cultures.push_back(pszCulture);
    }
};

// Two threads switch at the same moment: the module, the UI culture and the
// listener's last call all name the culture that won.
TEST(UiSwitchThreads, TwoSwitchesAtOnceEndWithTheListenerHearingTheFinalCulture)
{
    KelUiCultureOverride ui{L"en-US"};
    KelMessageBoxCapture boxes;
    ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Two"), CString(L"Core"), CString(KelRmFixtureFolder().c_str())));
    Heard heard;
    ASSERT_TRUE(KelAddUiCultureListener(&Heard::Listen, &heard));
    const wchar_t* const cultures[2] = {L"de-DE", L"en-US"};
    int nWrong = 0;
    std::string firstWrong;
    for (int nTrial = 0; nTrial < 300; ++nTrial) {
        heard.cultures.clear();
        OnThreadsAtOnce(2, [&](int i) { KelSwitchUiCulture(cultures[(i + nTrial) % 2]); });
        const std::wstring final = KelGetUiCultureOverride();
        const std::wstring last = heard.cultures.empty() ? std::wstring(L"(none)") : heard.cultures.back();
        const std::wstring dll = KelRmTestDllPath(L"Two");
        const bool bModuleAgrees = dll.find(L"\\" + final + L"\\") != std::wstring::npos;
        if (last != final || !bModuleAgrees) {
            if (nWrong++ == 0) {
                firstWrong = "final " + KelNarrow(final) + ", last heard " + KelNarrow(last) + ", module " +
                             KelNarrow(dll);
            }
        }
    }
    EXPECT_EQ(0, nWrong) << "first: " << firstWrong;
    EXPECT_TRUE(KelRemoveUiCultureListener(&Heard::Listen, &heard));
    KelRmUnregisterResourceDll(CString(L"Two"));
}

// A listener's context is freed right after its removal returns, while
// another thread keeps switching: the listener is never in a call then. A
// listener may also remove itself from inside its call.
TEST(UiSwitchThreads, RemovalWaitsForACallInProgressOnAnotherThread)
{
    KelUiCultureOverride ui{L"en-US"};
    struct Context
    {
        std::atomic<bool> bRemoved{false};
        std::atomic<int> nEntered{0};
        static void Listen(void* pContext, const wchar_t*)
        {
            Context* pThis = static_cast<Context*>(pContext);
            ++pThis->nEntered;
            // Long enough for the removal to come while the call runs.
            const DWORD dwUntil = GetTickCount() + 1;
            while (GetTickCount() < dwUntil) {
                YieldProcessor();
            }
            if (pThis->bRemoved.load()) {
                ++g_nUsedAfterRemoval;
            }
        }
        static void RemoveItself(void* pContext, const wchar_t*)
        {
            EXPECT_TRUE(KelRemoveUiCultureListener(&RemoveItself, pContext));
            ++static_cast<Context*>(pContext)->nEntered;
        }
    };
    g_nUsedAfterRemoval = 0;
    std::atomic<bool> bStop{false};
    std::thread switcher([&] {
        for (int i = 0; !bStop.load(); ++i) {
            KelSwitchUiCulture(i % 2 == 0 ? L"de-DE" : L"en-US");
        }
    });
    int nCaught = 0;
    for (int nRound = 0; nRound < 300; ++nRound) {
        Context* pContext = new Context;
        ASSERT_TRUE(KelAddUiCultureListener(&Context::Listen, pContext));
        // Removed once it has been entered: mostly within a call.
        const DWORD dwGiveUp = GetTickCount() + 1000;
        while (pContext->nEntered.load() == 0 && GetTickCount() < dwGiveUp) {
            SwitchToThread();
        }
        ASSERT_TRUE(KelRemoveUiCultureListener(&Context::Listen, pContext));
        pContext->bRemoved = true;
        nCaught += pContext->nEntered.load() > 0 ? 1 : 0;
        // Whatever is still running of it would now touch freed memory;
        // the flag above stands for that.
        Sleep(nRound % 8 == 0 ? 2 : 0);
        const int nEnteredAfter = pContext->nEntered.load();
        Sleep(0);
        EXPECT_EQ(nEnteredAfter, pContext->nEntered.load());
        delete pContext;
    }
    Context self;
    ASSERT_TRUE(KelAddUiCultureListener(&Context::RemoveItself, &self));
    const DWORD dwGiveUp = GetTickCount() + 5000;
    while (self.nEntered.load() == 0 && GetTickCount() < dwGiveUp) {
        SwitchToThread();
    }
    bStop = true;
    switcher.join();
    EXPECT_EQ(1, self.nEntered.load());
    EXPECT_FALSE(KelRemoveUiCultureListener(&Context::RemoveItself, &self));
    EXPECT_GT(nCaught, 0);
    EXPECT_EQ(0, g_nUsedAfterRemoval.load());
}

}  // namespace
