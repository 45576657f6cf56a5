// The check reporter: every report reaches the installed handler whole, and
// the handler's answer is the caller's break request.
#include <KelTestHarness.h>

namespace {

struct Answer
{
    BOOL value;
    int calls;
};

BOOL Answering(void* pContext, const wchar_t*, int, const wchar_t*, int)
{
    Answer* answer = static_cast<Answer*>(pContext);
    ++answer->calls;
    return answer->value;
}

}  // namespace

TEST(KelAssertReport, ReachesTheRecorderWithItsCategory)
{
    KelCheckRecorder checks;
    EXPECT_EQ(FALSE, KelAssertReport(L"Src\\ResourceObjects\\KelRmCulture", 42, L"m_module == NULL", nullptr, 12));
    EXPECT_EQ(FALSE, KelAssertReport(L"Src\\Main\\KelRmResourceManager", 7, L"0", nullptr, 0));
    // Missing texts arrive as empty ones.
    EXPECT_EQ(FALSE, KelAssertReport(nullptr, 0, nullptr, nullptr, 0));

    ASSERT_EQ(3u, checks.Count()) << checks.Describe();
    const KelRecordedCheck& first = checks.Checks()[0];
    EXPECT_EQ(L"Src\\ResourceObjects\\KelRmCulture", first.source);
    EXPECT_EQ(42, first.line);
    EXPECT_EQ(L"m_module == NULL", first.text);
    EXPECT_EQ(12, first.category);
    EXPECT_EQ(0, checks.Checks()[1].category);
    EXPECT_EQ(L"", checks.Checks()[2].source);
    EXPECT_EQ(L"", checks.Checks()[2].text);
    EXPECT_EQ(1u, checks.Count(L"0"));
    EXPECT_EQ(7, checks.Find(L"0")->line);
    EXPECT_FALSE(checks.Has(L"m_module"));
}

TEST(KelAssertReport, AnswerIsTheHandlersAsExactlyTrueOrFalse)
{
    Answer yes = {5, 0};
    KelInstallCheckHandler(&Answering, &yes);
    EXPECT_EQ(TRUE, KelAssertReport(L"Src\\X", 1, L"0", nullptr, 0));
    // A remove that names another context leaves the handler in place.
    Answer other = {FALSE, 0};
    EXPECT_EQ(FALSE, KelRemoveCheckHandler(&Answering, &other));
    EXPECT_EQ(TRUE, KelAssertReport(L"Src\\X", 2, L"0", nullptr, 0));
    EXPECT_EQ(2, yes.calls);
    EXPECT_EQ(TRUE, KelRemoveCheckHandler(&Answering, &yes));
    // No handler: no break.
    EXPECT_EQ(FALSE, KelAssertReport(L"Src\\X", 3, L"0", nullptr, 0));
    EXPECT_EQ(2, yes.calls);
}

TEST(KelAssertReport, RecorderLeavesNoHandlerBehind)
{
    {
        KelCheckRecorder checks;
        KelAssertReport(L"Src\\X", 1, L"0", nullptr, 0);
        EXPECT_EQ(1u, checks.Count());
    }
    // The recorder is gone: a report must not reach its freed storage.
    EXPECT_EQ(FALSE, KelAssertReport(L"Src\\X", 2, L"0", nullptr, 0));
    KelCheckRecorder again;
    KelAssertReport(L"Src\\X", 3, L"0", nullptr, 0);
    ASSERT_EQ(1u, again.Count());
    EXPECT_EQ(3, again.Checks()[0].line);
}

TEST(KelAssertReport, NestedRecordersHandBack)
{
    KelCheckRecorder outer;
    KelAssertReport(L"Src\\X", 1, L"0", nullptr, 0);
    {
        KelCheckRecorder inner;
        KelAssertReport(L"Src\\X", 2, L"0", nullptr, 0);
        EXPECT_EQ(1u, inner.Count());
    }
    KelAssertReport(L"Src\\X", 3, L"0", nullptr, 0);
    ASSERT_EQ(2u, outer.Count()) << outer.Describe();
    EXPECT_EQ(3, outer.Checks()[1].line);
    // Null clears every handler.
    KelInstallCheckHandler(nullptr, nullptr);
    KelAssertReport(L"Src\\X", 4, L"0", nullptr, 0);
    EXPECT_EQ(2u, outer.Count());
}
