/*
 * Checks the contracts between the framework DLL and a program using it: exceptions raised in one
 * and caught in the other, memory passed over the boundary in both directions, and the current
 * module state. Exceptions travel as CException pointers, and the catcher disposes of them. The
 * module state belongs to a thread; AFX_MAINTAIN_STATE2 sets it for a scope and its destructor
 * brings the former one back, which nested scopes and exceptions put to the test.
 */
#include <KelFramework.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

// Every raiser lives in KelFramework.dll; the objects are caught here as
// CException* and deleted here.
TEST(FrameworkExceptions, RaisedInTheDllCaughtInTheExe)
{
    struct Case
    {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so both members can be
        // filled in the table.
        void (*raise)();
        bool (*isRightType)(CException*);
    };
    const Case cases[] = {
        {"memory", [] { AfxThrowMemoryException(); },
         [](CException* e) { return dynamic_cast<CMemoryException*>(e) != nullptr; }},
        {"invalid argument", [] { AfxThrowInvalidArgException(); },
         [](CException* e) { return dynamic_cast<CInvalidArgException*>(e) != nullptr; }},
        {"archive", [] { AfxThrowArchiveException(CArchiveException::endOfFile, L"data.bin"); },
         [](CException* e) {
             auto* p = dynamic_cast<CArchiveException*>(e);
             return p != nullptr && p->m_cause == 3 && p->m_strFileName == L"data.bin";
         }},
        {"ole", [] { AfxThrowOleException(E_ACCESSDENIED); },
         [](CException* e) {
             auto* p = dynamic_cast<COleException*>(e);
             return p != nullptr && p->m_sc == E_ACCESSDENIED;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool caught = false;
        try {
            c.raise();
        } catch (CException* e) {
            caught = true;
            EXPECT_TRUE(c.isRightType(e));
            // A small buffer: a longer message has to be cut to at most seven characters and a
            // NUL.
            wchar_t text[8];
            EXPECT_TRUE(e->GetErrorMessage(text, 8));
            EXPECT_LT(wcslen(text), 8u);
            e->Delete();
        }
        EXPECT_TRUE(caught);
    }
}

TEST(FrameworkExceptions, ProcessNamesTheStatusCode)
{
    COleException ole(E_ACCESSDENIED);
    CMemoryException memory;
    CInvalidArgException invalid;
    EXPECT_EQ(E_ACCESSDENIED, COleException::Process(&ole));
    EXPECT_EQ(E_OUTOFMEMORY, COleException::Process(&memory));
    // Neither an OLE nor a memory exception, so it falls to the general code.
    EXPECT_EQ(E_UNEXPECTED, COleException::Process(&invalid));
}

// Blocks made by the DLL are freed here, and strings built here are freed by
// the DLL's string manager: every module uses the one C runtime heap.
TEST(FrameworkMemory, AllocatedInOneModuleFreedInAnother)
{
    CMemFile file;
    file.Write("abcd", 4);
    // Detach passes the block to the caller, so the free(p) below is due.
    BYTE* p = file.Detach();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, memcmp(p, "abcd", 4));
    free(p);

    auto* pMine = static_cast<BYTE*>(malloc(16));
    memcpy(pMine, "xyz", 3);
    {
        // The inner scope destroys the file before pMine is freed; a destructor that released the
        // buffer as well would make that a double free.
        CMemFile reader(pMine, 3);
        BYTE back[3];
        EXPECT_EQ(3u, reader.Read(back, 3));
        EXPECT_EQ(0, memcmp(back, "xyz", 3));
    }
    free(pMine);  // the file did not own it

    CException* pCaught = nullptr;
    try {
        AfxThrowMemoryException();
    } catch (CException* e) {
        pCaught = e;
    }
    delete pCaught;  // the virtual destructor, not Delete(), from this module
}

TEST(ModuleState, MaintainStateSwitchesAndRestoresOnEveryExit)
{
    AFX_MODULE_STATE* pApp = AfxGetAppModuleState();
    ASSERT_NE(nullptr, pApp);
    EXPECT_EQ(pApp, AfxGetModuleState());
    EXPECT_EQ(GetModuleHandleW(nullptr), AfxGetInstanceHandle());
    EXPECT_EQ(pApp, AfxGetStaticModuleState()) << "the exe's state is the application's";

    HMODULE hFramework = GetModuleHandleW(L"KelFramework.dll");
    ASSERT_NE(nullptr, hFramework);
    AFX_MODULE_STATE* pDll = AfxGetModuleStateFor(hFramework);
    ASSERT_NE(pApp, pDll);
    EXPECT_EQ(pDll, AfxGetModuleStateFor(hFramework)) << "one state per module";

    {
        AFX_MAINTAIN_STATE2 outer(pDll);
        EXPECT_EQ(pDll, AfxGetModuleState());
        EXPECT_EQ(hFramework, AfxGetInstanceHandle());
        {
            AFX_MAINTAIN_STATE2 inner(pApp);
            EXPECT_EQ(pApp, AfxGetModuleState());
        }
        EXPECT_EQ(pDll, AfxGetModuleState());

        // The state is per thread: another thread still sees the application's.
        AFX_MODULE_STATE* pOther = nullptr;
        // The join comes before pOther is read, so the write in the other thread is complete.
        std::thread([&] { pOther = AfxGetModuleState(); }).join();
        EXPECT_EQ(pApp, pOther);
    }
    EXPECT_EQ(pApp, AfxGetModuleState());

    try {
        // state is destroyed while the exception leaves the try block, so the handler already sees
        // the old state.
        AFX_MAINTAIN_STATE2 state(pDll);
        AfxThrowOleException(E_FAIL);
    } catch (CException* e) {
        EXPECT_EQ(pApp, AfxGetModuleState()) << "restored while unwinding";
        e->Delete();
    }
    try {
        AFX_MAINTAIN_STATE2 state(pDll);
        // The same must hold for an exception type from outside the framework.
        throw std::runtime_error("not a framework exception");
    } catch (const std::exception&) {
        EXPECT_EQ(pApp, AfxGetModuleState());
    }
}
