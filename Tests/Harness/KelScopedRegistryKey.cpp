#include "KelTestHarness.h"

namespace {

const wchar_t kTestsRoot[] = L"Software\\KelResMgrTests";

std::wstring CurrentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr)
        return L"NoTest";
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::wstring wide(name.begin(), name.end());  // test names are ASCII
    // A key name cannot hold a backslash; parameterised names carry '/'.
    for (wchar_t& c : wide) {
        if (c == L'\\' || c == L'/')
            c = L'_';
    }
    return wide;
}

}  // namespace

KelScopedRegistryKey::KelScopedRegistryKey()
{
    Create(CurrentTestName());
}

KelScopedRegistryKey::KelScopedRegistryKey(const std::wstring& name)
{
    Create(name);
}

void KelScopedRegistryKey::Create(const std::wstring& name)
{
    m_path = std::wstring(kTestsRoot) + L"\\" + name;
    // Left over from a test that crashed: start from nothing.
    RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    // The levels of the path are created one after the other, and a test
    // ending in another process may remove the common parent in between:
    // then the creation fails and is simply tried again.
    for (int nTry = 0; nTry < 20; ++nTry) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &m_key, nullptr) == ERROR_SUCCESS)
            return;
    }
    m_key = nullptr;
}

KelScopedRegistryKey::~KelScopedRegistryKey()
{
    if (m_key != nullptr)
        RegCloseKey(m_key);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    // Removes the common parent once the last test's key is gone; fails
    // harmlessly while others remain.
    RegDeleteKeyW(HKEY_CURRENT_USER, kTestsRoot);
}

void KelRegistryKeyTest::SetUp()
{
    m_key.reset(new KelScopedRegistryKey());
    ASSERT_NE(nullptr, m_key->Get()) << "could not create HKCU\\" << KelNarrow(m_key->Path());
}

void KelRegistryKeyTest::TearDown()
{
    m_key.reset();
}
