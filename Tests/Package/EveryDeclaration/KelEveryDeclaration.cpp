// Takes the address of every function, member and variable declared in the
// installed headers (constructors and destructors are called), in code that
// is linked but never run: an undefined reference names a declaration that
// the DLLs do not export. The list follows the headers, one block per header;
// a new public declaration belongs here too.
#include <KelFramework.h>
#include <KelResMgr.h>
#include <KelResMgrVersion.h>

#include <cstdio>
#include <new>
#include <type_traits>

namespace {

// Stands for the address of the objects used below. The pointer itself is volatile, so the
// compiler has to read it each time and cannot conclude that it is null, which would let it drop
// the code that goes through it as unreachable.
void* volatile g_nowhere = nullptr;
// Receives the addresses that Keep() produces. A write to a volatile object may not be removed,
// even though nothing reads it.
const void* volatile g_kept = nullptr;

// A value of any type, never produced at run time.
template <class T>
T&& Any()
{
    // remove_reference_t is needed because a pointer to a reference type cannot be formed. The T&&
    // return keeps the kind of T: Any<const CString&>() is an lvalue and selects a copying
    // overload, while Any<int>() is an rvalue.
    return static_cast<T&&>(*static_cast<std::remove_reference_t<T>*>(g_nowhere));
}

// Makes the linker resolve p, the address of a function, member or variable. One instance of the
// template exists for each pointer type, so functions with the same signature share it.
template <class P>
void Keep(P p)
{
    // Overwritten by each call with the same P. That does no harm, since the reference to the
    // declaration is made where the caller forms p, not by the value that stays here.
    static P kept;
    kept = p;
    g_kept = &kept;
}

// A constructor has no address that could be taken, so it is referenced by calling it. Placement
// new runs it on g_nowhere without allocating, and the arguments are forwarded with the value
// category that Any() gave them.
template <class C, class... Args>
void Construct(Args&&... args)
{
    new (g_nowhere) C(static_cast<Args&&>(args)...);
}

// The language offers no address of a destructor either; the explicit call names it and releases
// no memory.
template <class C>
void Destroy()
{
    static_cast<C*>(g_nowhere)->~C();
}

void ReferenceEveryDeclaration()
{
    // KelFramework/KelFrameworkTextSearch.h
    Construct<KelFwText::FirstBitTable>();
    Keep(static_cast<int (KelFwText::FirstBitTable::*)(int) const>(&KelFwText::FirstBitTable::operator[]));
    Keep(&KelFwText::kFirstBit);
    Keep(static_cast<int (*)(const wchar_t*, int, int, wchar_t)>(&KelFwText::ScanFor));
    Construct<KelFwText::Matcher>(Any<const wchar_t*>(), Any<int>());
    Destroy<KelFwText::Matcher>();
    Keep(static_cast<bool (KelFwText::Matcher::*)() const>(&KelFwText::Matcher::Ok));
    Keep(static_cast<int (KelFwText::Matcher::*)() const>(&KelFwText::Matcher::Length));
    Keep(static_cast<const wchar_t* (KelFwText::Matcher::*)() const>(&KelFwText::Matcher::Pattern));
    Keep(static_cast<int (KelFwText::Matcher::*)(int, wchar_t) const>(&KelFwText::Matcher::Step));
    Keep(static_cast<int (KelFwText::Matcher::*)(const wchar_t*, int, int, int, int*) const>(&KelFwText::Matcher::Run));
    Keep(static_cast<int (KelFwText::Matcher::*)(const wchar_t*, int, int) const>(&KelFwText::Matcher::Find));
    Keep(static_cast<int (*)(const wchar_t*, int, int, const wchar_t*, int)>(&KelFwText::Find));
    // KelFramework/KelFrameworkString.h
    Keep(static_cast<wchar_t* (CStringData::*)()>(&CStringData::data));
    Keep(static_cast<bool (CStringData::*)() const>(&CStringData::IsShared));
    Keep(static_cast<bool (CStringData::*)() const>(&CStringData::IsLocked));
    Keep(static_cast<CStringData* (*)(int)>(&KelFwAllocStringData));
    Keep(static_cast<CStringData* (*)(CStringData*, int)>(&KelFwReallocStringData));
    Keep(static_cast<void (*)(CStringData*)>(&KelFwFreeStringData));
    Keep(static_cast<CStringData* (*)()>(&KelFwGetNilStringData));
    Keep(static_cast<BOOL (*)(HINSTANCE, UINT, const wchar_t**, int*)>(&KelFwFindResourceString));
    Keep(static_cast<int (*)(const char*, int, wchar_t*, int)>(&KelFwAnsiToWide));
    Keep(static_cast<void (*)()>(&AfxThrowMemoryException));
    Keep(static_cast<void (*)()>(&AfxThrowInvalidArgException));
    Construct<CSimpleStringT<wchar_t>>();
    Construct<CSimpleStringT<wchar_t>>(Any<const CSimpleStringT<wchar_t>&>());
    Construct<CSimpleStringT<wchar_t>>(Any<const wchar_t*>());
    Construct<CSimpleStringT<wchar_t>>(Any<const wchar_t*>(), Any<int>());
    Destroy<CSimpleStringT<wchar_t>>();
    Keep(static_cast<CSimpleStringT<wchar_t>& (CSimpleStringT<wchar_t>::*)(const CSimpleStringT<wchar_t>&)>(
        &CSimpleStringT<wchar_t>::operator=));
    Keep(static_cast<CSimpleStringT<wchar_t>& (CSimpleStringT<wchar_t>::*)(const wchar_t*)>(
        &CSimpleStringT<wchar_t>::operator=));
    Keep(static_cast<CSimpleStringT<wchar_t>& (CSimpleStringT<wchar_t>::*)(const CSimpleStringT<wchar_t>&)>(
        &CSimpleStringT<wchar_t>::operator+=));
    Keep(static_cast<CSimpleStringT<wchar_t>& (CSimpleStringT<wchar_t>::*)(const wchar_t*)>(
        &CSimpleStringT<wchar_t>::operator+=));
    Keep(static_cast<CSimpleStringT<wchar_t>& (CSimpleStringT<wchar_t>::*)(wchar_t)>(
        &CSimpleStringT<wchar_t>::operator+=));
    Keep(static_cast<int (CSimpleStringT<wchar_t>::*)() const noexcept>(&CSimpleStringT<wchar_t>::GetLength));
    Keep(static_cast<int (CSimpleStringT<wchar_t>::*)() const noexcept>(&CSimpleStringT<wchar_t>::GetAllocLength));
    Keep(static_cast<bool (CSimpleStringT<wchar_t>::*)() const noexcept>(&CSimpleStringT<wchar_t>::IsEmpty));
    Keep(
        static_cast<const wchar_t* (CSimpleStringT<wchar_t>::*)() const noexcept>(&CSimpleStringT<wchar_t>::GetString));
    Keep(static_cast<const wchar_t* (CSimpleStringT<wchar_t>::*)() const noexcept>(
        &CSimpleStringT<wchar_t>::operator const wchar_t*));
    Keep(static_cast<wchar_t (CSimpleStringT<wchar_t>::*)(int) const noexcept>(&CSimpleStringT<wchar_t>::GetAt));
    Keep(static_cast<wchar_t (CSimpleStringT<wchar_t>::*)(int) const noexcept>(&CSimpleStringT<wchar_t>::operator[]));
    Keep(static_cast<void (CSimpleStringT<wchar_t>::*)(int, wchar_t)>(&CSimpleStringT<wchar_t>::SetAt));
    Keep(static_cast<void (CSimpleStringT<wchar_t>::*)() noexcept>(&CSimpleStringT<wchar_t>::Empty));
    Keep(static_cast<wchar_t* (CSimpleStringT<wchar_t>::*)()>(&CSimpleStringT<wchar_t>::GetBuffer));
    Keep(static_cast<wchar_t* (CSimpleStringT<wchar_t>::*)(int)>(&CSimpleStringT<wchar_t>::GetBuffer));
    Keep(static_cast<wchar_t* (CSimpleStringT<wchar_t>::*)(int)>(&CSimpleStringT<wchar_t>::GetBufferSetLength));
    Keep(static_cast<void (CSimpleStringT<wchar_t>::*)(int)>(&CSimpleStringT<wchar_t>::ReleaseBuffer));
    Keep(static_cast<void (CSimpleStringT<wchar_t>::*)(int)>(&CSimpleStringT<wchar_t>::ReleaseBufferSetLength));
    Keep(static_cast<void (CSimpleStringT<wchar_t>::*)(int)>(&CSimpleStringT<wchar_t>::Preallocate));
    Keep(static_cast<void (CSimpleStringT<wchar_t>::*)(int)>(&CSimpleStringT<wchar_t>::Truncate));
    Keep(static_cast<void (CSimpleStringT<wchar_t>::*)(const wchar_t*)>(&CSimpleStringT<wchar_t>::SetString));
    Keep(static_cast<void (CSimpleStringT<wchar_t>::*)(const wchar_t*, int)>(&CSimpleStringT<wchar_t>::SetString));
    Keep(static_cast<void (CSimpleStringT<wchar_t>::*)(const wchar_t*)>(&CSimpleStringT<wchar_t>::Append));
    Keep(static_cast<void (CSimpleStringT<wchar_t>::*)(const CSimpleStringT<wchar_t>&)>(
        &CSimpleStringT<wchar_t>::Append));
    Keep(static_cast<void (CSimpleStringT<wchar_t>::*)(const wchar_t*, int)>(&CSimpleStringT<wchar_t>::Append));
    Keep(static_cast<void (CSimpleStringT<wchar_t>::*)(wchar_t)>(&CSimpleStringT<wchar_t>::AppendChar));
    Construct<CString>();
    Construct<CString>(Any<const CString&>());
    Construct<CString>(Any<const CSimpleStringT<wchar_t>&>());
    Construct<CString>(Any<const wchar_t*>());
    Construct<CString>(Any<const wchar_t*>(), Any<int>());
    Construct<CString>(Any<wchar_t>(), Any<int>());
    Construct<CString>(Any<const char*>());
    Construct<CString>(Any<const char*>(), Any<int>());
    Keep(static_cast<CString& (CString::*)(const CString&)>(&CString::operator=));
    Keep(static_cast<CString& (CString::*)(const CSimpleStringT<wchar_t>&)>(&CString::operator=));
    Keep(static_cast<CString& (CString::*)(const wchar_t*)>(&CString::operator=));
    Keep(static_cast<CString& (CString::*)(wchar_t)>(&CString::operator=));
    Keep(static_cast<CString& (CString::*)(const CSimpleStringT<wchar_t>&)>(&CString::operator+=));
    Keep(static_cast<CString& (CString::*)(const wchar_t*)>(&CString::operator+=));
    Keep(static_cast<CString& (CString::*)(wchar_t)>(&CString::operator+=));
    Keep(static_cast<CString (CString::*)(int) const>(&CString::Left));
    Keep(static_cast<CString (CString::*)(int) const>(&CString::Right));
    Keep(static_cast<CString (CString::*)(int) const>(&CString::Mid));
    Keep(static_cast<CString (CString::*)(int, int) const>(&CString::Mid));
    Keep(static_cast<int (CString::*)(wchar_t, int) const noexcept>(&CString::Find));
    Keep(static_cast<int (CString::*)(const wchar_t*, int) const noexcept>(&CString::Find));
    Keep(static_cast<int (CString::*)(wchar_t) const noexcept>(&CString::ReverseFind));
    Keep(static_cast<int (CString::*)(const wchar_t*) const noexcept>(&CString::FindOneOf));
    Keep(static_cast<int (CString::*)(const wchar_t*) const noexcept>(&CString::Compare));
    Keep(static_cast<int (CString::*)(const wchar_t*) const noexcept>(&CString::CompareNoCase));
    Keep(static_cast<CString& (CString::*)()>(&CString::MakeUpper));
    Keep(static_cast<CString& (CString::*)()>(&CString::MakeLower));
    Keep(static_cast<CString& (CString::*)()>(&CString::TrimRight));
    Keep(static_cast<CString& (CString::*)(const wchar_t*)>(&CString::TrimRight));
    Keep(static_cast<CString& (CString::*)()>(&CString::TrimLeft));
    Keep(static_cast<CString& (CString::*)()>(&CString::Trim));
    Keep(static_cast<CString& (CString::*)(wchar_t)>(&CString::TrimRight));
    Keep(static_cast<CString& (CString::*)(wchar_t)>(&CString::TrimLeft));
    Keep(static_cast<CString& (CString::*)(const wchar_t*)>(&CString::TrimLeft));
    Keep(static_cast<CString& (CString::*)(const wchar_t*)>(&CString::Trim));
    Keep(static_cast<CString& (CString::*)(wchar_t)>(&CString::Trim));
    Keep(static_cast<int (CString::*)(int, const wchar_t*)>(&CString::Insert));
    Keep(static_cast<int (CString::*)(int, wchar_t)>(&CString::Insert));
    Keep(static_cast<int (CString::*)(int, int)>(&CString::Delete));
    Keep(static_cast<int (CString::*)(wchar_t, wchar_t)>(&CString::Replace));
    Keep(static_cast<int (CString::*)(const wchar_t*, const wchar_t*)>(&CString::Replace));
    Keep(static_cast<int (CString::*)(wchar_t)>(&CString::Remove));
    Keep(static_cast<CString& (CString::*)()>(&CString::MakeReverse));
    Keep(static_cast<CString (CString::*)(const wchar_t*) const>(&CString::SpanIncluding));
    Keep(static_cast<CString (CString::*)(const wchar_t*) const>(&CString::SpanExcluding));
    Keep(static_cast<CString (CString::*)(const wchar_t*, int&) const>(&CString::Tokenize));
    Keep(static_cast<void (CString::*)()>(&CString::FreeExtra));
    Keep(static_cast<void (CString::*)(const wchar_t*, ...)>(&CString::Format));
    Keep(static_cast<void (CString::*)(const wchar_t*, va_list)>(&CString::FormatV));
    Keep(static_cast<BOOL (CString::*)(HINSTANCE, UINT)>(&CString::LoadStringW));
    Keep(static_cast<BSTR (CString::*)() const>(&CString::AllocSysString));
    Keep(static_cast<BSTR (*)(const wchar_t*, int)>(&KelFwAllocSysString));
    // KelResMgr/KelRmCString.h
    Construct<KelRmCString>();
    Construct<KelRmCString>(Any<const KelRmCString&>());
    Construct<KelRmCString>(Any<const CString&>());
    Construct<KelRmCString>(Any<const std::wstring&>());
    Construct<KelRmCString>(Any<const wchar_t*>());
    Construct<KelRmCString>(Any<wchar_t>(), Any<int>());
    Construct<KelRmCString>(Any<const wchar_t*>(), Any<UINT>(), Any<int>());
    Keep(static_cast<KelRmCString& (KelRmCString::*)(const KelRmCString&)>(&KelRmCString::operator=));
    Keep(static_cast<KelRmCString& (KelRmCString::*)(const CString&)>(&KelRmCString::operator=));
    Keep(static_cast<KelRmCString& (KelRmCString::*)(const wchar_t*)>(&KelRmCString::operator=));
    Keep(static_cast<KelRmCString (KelRmCString::*)(int) const>(&KelRmCString::Left));
    Keep(static_cast<KelRmCString (KelRmCString::*)(int) const>(&KelRmCString::Right));
    Keep(static_cast<KelRmCString (KelRmCString::*)(int) const>(&KelRmCString::Mid));
    Keep(static_cast<KelRmCString (KelRmCString::*)(int, int) const>(&KelRmCString::Mid));
    Keep(static_cast<KelRmCString (KelRmCString::*)(int) const>(&KelRmCString::CharLeft));
    Keep(static_cast<KelRmCString (KelRmCString::*)(int) const>(&KelRmCString::CharRight));
    Keep(static_cast<KelRmCString (KelRmCString::*)(int) const>(&KelRmCString::CharMid));
    Keep(static_cast<KelRmCString (KelRmCString::*)(int, int) const>(&KelRmCString::CharMid));
    Keep(static_cast<size_t (KelRmCString::*)() const>(&KelRmCString::GetByteLength));
    Keep(static_cast<int (KelRmCString::*)() const>(&KelRmCString::GetCharLength));
    Keep(static_cast<int (KelRmCString::*)(int) const>(&KelRmCString::BufferPosToCharPos));
    Keep(static_cast<int (KelRmCString::*)(int) const>(&KelRmCString::CharPosToBufferPos));
    Keep(static_cast<int (KelRmCString::*)(int) const>(&KelRmCString::GetNextPos));
    Keep(static_cast<int (KelRmCString::*)(int) const>(&KelRmCString::GetPrevPos));
    Keep(static_cast<void (KelRmCString::*)(const wchar_t*, ...)>(&KelRmCString::Format));
    Keep(static_cast<void (KelRmCString::*)(int, wchar_t)>(&KelRmCString::SetAt));
    Keep(static_cast<void (KelRmCString::*)(int, const wchar_t*)>(&KelRmCString::SetAt));
    Keep(static_cast<void (KelRmCString::*)(int)>(&KelRmCString::MakeLowerAt));
    Keep(static_cast<void (KelRmCString::*)(int)>(&KelRmCString::MakeUpperAt));
    Keep(static_cast<int (KelRmCString::*)(int, wchar_t) const>(&KelRmCString::CompareAt));
    Keep(static_cast<int (KelRmCString::*)(int, const wchar_t*) const>(&KelRmCString::CompareAt));
    Keep(static_cast<void (KelRmCString::*)(int, wchar_t)>(&KelRmCString::Insert));
    Keep(static_cast<void (KelRmCString::*)(int, const wchar_t*)>(&KelRmCString::Insert));
    Keep(static_cast<int (KelRmCString::*)(int, int)>(&KelRmCString::Delete));
    Keep(static_cast<int (KelRmCString::*)(int)>(&KelRmCString::Delete));
    Keep(static_cast<int (KelRmCString::*)(wchar_t, int) const>(&KelRmCString::Find));
    Keep(static_cast<void (KelRmCString::*)(int)>(&KelRmCString::Truncate));
    Keep(static_cast<void (KelRmCString::*)(int, wchar_t)>(&KelRmCString::CharSetAt));
    Keep(static_cast<void (KelRmCString::*)(int, const wchar_t*)>(&KelRmCString::CharSetAt));
    Keep(static_cast<void (KelRmCString::*)(int)>(&KelRmCString::CharMakeLowerAt));
    Keep(static_cast<void (KelRmCString::*)(int)>(&KelRmCString::CharMakeUpperAt));
    Keep(static_cast<int (KelRmCString::*)(int, wchar_t) const>(&KelRmCString::CharCompareAt));
    Keep(static_cast<int (KelRmCString::*)(int, const wchar_t*) const>(&KelRmCString::CharCompareAt));
    Keep(static_cast<void (KelRmCString::*)(int, wchar_t)>(&KelRmCString::CharInsert));
    Keep(static_cast<void (KelRmCString::*)(int, const wchar_t*)>(&KelRmCString::CharInsert));
    Keep(static_cast<int (KelRmCString::*)(int, int)>(&KelRmCString::CharDelete));
    Keep(static_cast<int (KelRmCString::*)(int)>(&KelRmCString::CharDelete));
    Keep(static_cast<void (KelRmCString::*)(int)>(&KelRmCString::CharTruncate));
    Keep(static_cast<int (KelRmCString::*)(const wchar_t*, int) const>(&KelRmCString::CharFind));
    Keep(static_cast<int (KelRmCString::*)(wchar_t) const>(&KelRmCString::CharReverseFind));
    Keep(static_cast<int (KelRmCString::*)(const wchar_t*, int)>(&KelRmCString::Remove));
    Keep(static_cast<int (KelRmCString::*)(wchar_t, int)>(&KelRmCString::Remove));
    Keep(static_cast<int (KelRmCString::*)(const wchar_t*, const wchar_t*, int)>(&KelRmCString::Replace));
    Keep(static_cast<int (KelRmCString::*)(wchar_t, wchar_t, int)>(&KelRmCString::Replace));
    Keep(static_cast<int (KelRmCString::*)(int, int)>(&KelRmCString::ExpandTabs));
    Keep(static_cast<int (KelRmCString::*)(int)>(&KelRmCString::ExpandTabs));
    Keep(static_cast<BOOL (KelRmCString::*)(const wchar_t*, UINT, wchar_t)>(&KelRmCString::ExtractField));
    Keep(static_cast<BOOL (KelRmCString::*)(KelRmCString&, UINT, wchar_t) const>(&KelRmCString::GetField));
    Keep(static_cast<BOOL (KelRmCString::*)(KelRmCString&, int, const wchar_t*) const>(&KelRmCString::GetToken));
    Keep(static_cast<void (KelRmCString::*)(const KelRmCStringVector&, const wchar_t*)>(&KelRmCString::Join));
    Keep(static_cast<void (KelRmCString::*)()>(&KelRmCString::AddTrailingBackslash));
    Keep(static_cast<void (KelRmCString::*)()>(&KelRmCString::RemoveTrailingBackslash));
    Keep(static_cast<int (KelRmCString::*)(const wchar_t*, const wchar_t*) const>(&KelRmCString::CompareChars));
    Keep(static_cast<BOOL (KelRmCString::*)(int, const wchar_t*) const>(&KelRmCString::IsCharAt));
    Keep(static_cast<BOOL (KelRmCString::*)() const>(&KelRmCString::AlwaysTrue));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::IsAlnum));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::IsAlpha));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::IsBlank));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::IsCntrl));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::IsDigit));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::IsLower));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::IsPrint));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::IsPunct));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::IsTab));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::IsUpper));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::IsWhiteSpace));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::IsXDigit));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::CharIsAlnum));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::CharIsAlpha));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::CharIsBlank));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::CharIsCntrl));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::CharIsDigit));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::CharIsLower));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::CharIsPrint));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::CharIsPunct));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::CharIsTab));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::CharIsUpper));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::CharIsWhiteSpace));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::CharIsXDigit));
    Keep(static_cast<BOOL (KelRmCString::*)(int) const>(&KelRmCString::AlwaysFalse));
    Keep(static_cast<BOOL (*)(const KelRmCStringVector&, const CString&, bool)>(&KelRmCString::Contains));
    Keep(static_cast<BOOL (*)(const KelRmCStringList&, const CString&, bool)>(&KelRmCString::Contains));
    Keep(static_cast<BOOL (*)(KelRmCStringVector&, const CString&, bool)>(&KelRmCString::AddUnique));
    Keep(static_cast<BOOL (*)(KelRmCStringList&, const CString&, bool)>(&KelRmCString::AddUnique));
    Keep(static_cast<int (KelRmCString::*)(const CString&, KelRmCStringVector&) const>(&KelRmCString::Split));
    Keep(static_cast<const CString& (*)()>(&KelRmCString::GetEmptyString));
    Keep(static_cast<int (KelRmCString::*)(const CString&, UINT, int)>(&KelRmCString::LoadStringW));
    Keep(static_cast<int (KelRmCString::*)(const CString&, UINT)>(&KelRmCString::LoadStringW));
    Keep(static_cast<int (KelRmCString::*)(HINSTANCE, UINT, int)>(&KelRmCString::LoadStringW));
    Keep(static_cast<int (KelRmCString::*)(HINSTANCE, UINT)>(&KelRmCString::LoadStringW));
    Keep(static_cast<void (KelRmCString::*)(const CString&, UINT, ...)>(&KelRmCString::FormatMessageW));
    Keep(static_cast<void (KelRmCString::*)(const CString&, UINT, va_list*)>(&KelRmCString::FormatMessageV));
    Keep(static_cast<void (KelRmCString::*)(const wchar_t*, ...)>(&KelRmCString::FormatMessageW));
    Keep(static_cast<void (KelRmCString::*)(HINSTANCE, UINT, ...)>(&KelRmCString::Format));
    // KelResMgr/KelRmCStringCollections.h
    Construct<KelRmCStringVector>();
    Construct<KelRmCStringList>();
    // KelFramework/KelFrameworkException.h
    Construct<CException>();
    Destroy<CException>();
    Keep(static_cast<void (CException::*)()>(&CException::Delete));
    Keep(static_cast<BOOL (CException::*)(LPWSTR, UINT, PUINT) const>(&CException::GetErrorMessage));
    Construct<CMemoryException>();
    Destroy<CMemoryException>();
    Keep(static_cast<BOOL (CMemoryException::*)(LPWSTR, UINT, PUINT) const>(&CMemoryException::GetErrorMessage));
    Construct<CInvalidArgException>();
    Destroy<CInvalidArgException>();
    Keep(
        static_cast<BOOL (CInvalidArgException::*)(LPWSTR, UINT, PUINT) const>(&CInvalidArgException::GetErrorMessage));
    Construct<CNotSupportedException>();
    Destroy<CNotSupportedException>();
    Keep(static_cast<BOOL (CNotSupportedException::*)(LPWSTR, UINT, PUINT) const>(
        &CNotSupportedException::GetErrorMessage));
    Construct<CArchiveException>(Any<int>(), Any<LPCWSTR>());
    Destroy<CArchiveException>();
    Keep(static_cast<BOOL (CArchiveException::*)(LPWSTR, UINT, PUINT) const>(&CArchiveException::GetErrorMessage));
    Construct<CFileException>(Any<int>(), Any<LONG>(), Any<LPCWSTR>());
    Destroy<CFileException>();
    Keep(static_cast<BOOL (CFileException::*)(LPWSTR, UINT, PUINT) const>(&CFileException::GetErrorMessage));
    Keep(static_cast<int (*)(LONG)>(&CFileException::OsErrorToException));
    Construct<COleException>(Any<SCODE>());
    Destroy<COleException>();
    Keep(static_cast<BOOL (COleException::*)(LPWSTR, UINT, PUINT) const>(&COleException::GetErrorMessage));
    Keep(static_cast<SCODE (*)(const CException*)>(&COleException::Process));
    Keep(static_cast<void (*)()>(&AfxThrowNotSupportedException));
    Keep(static_cast<void (*)(int, LPCWSTR)>(&AfxThrowArchiveException));
    Keep(static_cast<void (*)(int, LONG, LPCWSTR)>(&AfxThrowFileException));
    Keep(static_cast<void (*)(SCODE)>(&AfxThrowOleException));
    // KelFramework/KelFrameworkFile.h
    Construct<CFile>();
    Construct<CFile>(Any<HANDLE>());
    Construct<CFile>(Any<LPCWSTR>(), Any<UINT>());
    Destroy<CFile>();
    Keep(static_cast<BOOL (CFile::*)(LPCWSTR, UINT, CFileException*)>(&CFile::Open));
    Keep(static_cast<UINT (CFile::*)(void*, UINT)>(&CFile::Read));
    Keep(static_cast<void (CFile::*)(const void*, UINT)>(&CFile::Write));
    Keep(static_cast<ULONGLONG (CFile::*)(LONGLONG, UINT)>(&CFile::Seek));
    Keep(static_cast<ULONGLONG (CFile::*)() const>(&CFile::GetPosition));
    Keep(static_cast<ULONGLONG (CFile::*)() const>(&CFile::GetLength));
    Keep(static_cast<void (CFile::*)(ULONGLONG)>(&CFile::SetLength));
    Keep(static_cast<void (CFile::*)()>(&CFile::Flush));
    Keep(static_cast<void (CFile::*)()>(&CFile::Close));
    Keep(static_cast<void (CFile::*)()>(&CFile::Abort));
    Keep(static_cast<ULONGLONG (CFile::*)()>(&CFile::SeekToEnd));
    Keep(static_cast<void (CFile::*)()>(&CFile::SeekToBegin));
    Keep(static_cast<const CString& (CFile::*)() const>(&CFile::GetFilePath));
    // KelFramework/KelFrameworkArchive.h
    Construct<CArchive>(Any<CFile*>(), Any<UINT>(), Any<int>(), Any<void*>());
    Destroy<CArchive>();
    Keep(static_cast<BOOL (CArchive::*)() const>(&CArchive::IsLoading));
    Keep(static_cast<BOOL (CArchive::*)() const>(&CArchive::IsStoring));
    Keep(static_cast<BOOL (CArchive::*)() const>(&CArchive::IsBufferEmpty));
    Keep(static_cast<CFile* (CArchive::*)() const>(&CArchive::GetFile));
    Keep(static_cast<UINT (CArchive::*)(void*, UINT)>(&CArchive::Read));
    Keep(static_cast<void (CArchive::*)(const void*, UINT)>(&CArchive::Write));
    Keep(static_cast<void (CArchive::*)()>(&CArchive::Flush));
    Keep(static_cast<void (CArchive::*)()>(&CArchive::Close));
    Keep(static_cast<void (CArchive::*)()>(&CArchive::Abort));
    Keep(static_cast<void (CArchive::*)(void*, UINT)>(&CArchive::ReadExact));
    Keep(static_cast<void (*)(CArchive&, UINT_PTR, BOOL)>(&AfxWriteStringLength));
    Keep(static_cast<UINT_PTR (*)(CArchive&, int&)>(&AfxReadStringLength));
    Keep(static_cast<CArchive& (*)(CArchive&, const CString&)>(&operator<<));
    Keep(static_cast<CArchive& (*)(CArchive&, LPCWSTR)>(&operator<<));
    Keep(static_cast<CArchive& (*)(CArchive&, CString&)>(&operator>>));
    // KelFramework/KelFrameworkElements.h
    Keep(static_cast<UINT (*)(LPCWSTR)>(&HashKey));
    Keep(static_cast<UINT (*)(LPCSTR)>(&HashKey));
    // KelResMgr/KelRmCStringSerialize.h
    Keep(static_cast<void (*)(CArchive&, KelRmCString*, INT_PTR)>(&SerializeElements));
    Keep(static_cast<BOOL (*)(const KelRmCString*, const KelRmCString*)>(&CompareElements));
    Keep(static_cast<UINT (*)(const KelRmCString&)>(&HashKey));
    // KelSystemTools/KelSupportLib.h
    Construct<KelCultureRecord>(Any<KelCultureValue>());
    Keep(static_cast<KelCultureValue (KelCultureRecord::*)() const>(&KelCultureRecord::GetCulture));
    Construct<KelCulture>(Any<KelCultureContext>());
    Destroy<KelCulture>();
    Keep(static_cast<KelCultureValue (KelCulture::*)() const>(&KelCulture::GetRequestedCulture));
    Keep(static_cast<KelCultureValue (KelCulture::*)() const>(&KelCulture::GetFallbackCulture));
    Keep(static_cast<BOOL (*)(const wchar_t*, int, const wchar_t*, void*, int)>(&KelAssertReport));
    Keep(static_cast<KelCultureContext (*)()>(&KelGetCurrentCultureContext));
    Keep(static_cast<KelCultureValue (*)(KelCultureContext)>(&KelGetUiCulture));
    Keep(static_cast<const wchar_t* (*)(KelCultureValue)>(&KelGetCultureName));
    Keep(static_cast<void (*)(wchar_t*, const wchar_t*, const wchar_t*)>(&KelCombinePath));
    Keep(static_cast<BOOL (*)(const wchar_t*, wchar_t*, void*, wchar_t*, void*)>(&KelSplitPath));
    Keep(static_cast<void (*)(wchar_t*)>(&KelNormalizeFolder));
    Keep(static_cast<void (*)(HMODULE, wchar_t*, BOOL)>(&KelGetModuleFolder));
    Keep(static_cast<BOOL (*)(int)>(&KelPlatformTest));
    // KelResMgr/KelResMgrMain.h
    Keep(static_cast<int (*)(const CString&, const CString&, const CString&)>(&KelRmRegisterResourceDll));
    Keep(static_cast<int (*)(const CString&, const CString&, const CString&)>(&KelRmRegisterResourceDllDeferred));
    Keep(static_cast<void (*)(const CString&)>(&KelRmUnregisterResourceDll));
    Keep(static_cast<bool (*)(const wchar_t*, const wchar_t*, const wchar_t*)>(&KelRmRegisterResourceDllW));
    Keep(static_cast<bool (*)(const wchar_t*, const wchar_t*, const wchar_t*, KelCultureContext)>(
        &KelRmRegisterCultureResourceDllW));
    Keep(static_cast<bool (*)(const wchar_t*, const wchar_t*)>(&KelRmRegisterResourceDllFromPathW));
    Keep(static_cast<bool (*)(const wchar_t*, const wchar_t*, KelCultureContext)>(
        &KelRmRegisterCultureResourceDllFromPathW));
    Keep(static_cast<void (*)(const wchar_t*)>(&KelRmUnregisterResourceDllW));
    Keep(static_cast<HINSTANCE (*)()>(&KelRmGetModuleHandle));
    // KelResMgr/KelRmOwnErrors.h
    Keep(static_cast<const KelRmCString& (*)()>(&KelRmGetOwnModuleKey));
    Keep(static_cast<void (*)(int, UINT)>(&KelRmShowOwnError));
    // KelResMgr/KelRmResourceManager.h
    Keep(static_cast<KelRmResourceManager* (*)()>(&KelRmResourceManager::GetInstance));
    Keep(static_cast<bool (KelRmResourceManager::*)(const CString&, bool)>(&KelRmResourceManager::IsRegistered));
    Keep(static_cast<HINSTANCE (KelRmResourceManager::*)(const CString&, bool)>(
        &KelRmResourceManager::GetInstanceHandle));
    Keep(
        static_cast<bool (KelRmResourceManager::*)(const CString&, CString&, bool)>(&KelRmResourceManager::GetDllPath));
    // KelSystemTools/KelSystemToolsExtras.h
    Keep(static_cast<void (*)(KelCheckHandler, void*)>(&KelInstallCheckHandler));
    Keep(static_cast<BOOL (*)(KelCheckHandler, void*)>(&KelRemoveCheckHandler));
    Keep(static_cast<KelCultureValue (*)(const wchar_t*)>(&KelGetCulture));
    Keep(static_cast<KelCultureContext (*)(const wchar_t*, const wchar_t*, const wchar_t*)>(&KelCreateCultureContext));
    Keep(static_cast<void (*)(KelCultureContext)>(&KelDestroyCultureContext));
    Keep(static_cast<BOOL (*)(const wchar_t*)>(&KelSetUiCulture));
    Keep(static_cast<void (*)()>(&KelClearUiCulture));
    Keep(static_cast<const wchar_t* (*)()>(&KelGetUiCultureOverride));
    Keep(static_cast<BOOL (*)(const wchar_t* const*, int)>(&KelSetPreferredUiCultures));
    Keep(static_cast<void (*)()>(&KelClearPreferredUiCultures));
    Keep(static_cast<int (*)(KelCultureValue*, int)>(&KelGetPreferredUiCultures));
    Keep(static_cast<const wchar_t* (*)(int)>(&KelGetCultureRuleName));
    Keep(static_cast<int (*)(KelCultureValue, KelCultureValue, KelCultureStep*, int)>(&KelGetCultureSearchOrder));
    // KelResMgr/KelIncrementingString.h
    Construct<KelIncrementingString>(Any<const KelIncrementingString&>());
    Construct<KelIncrementingString>(Any<const CString&>(), Any<KelIncrementingString::SuffixStyle>(), Any<UINT>(),
                                     Any<UINT>());
    Construct<KelIncrementingString>(Any<LPCWSTR>(), Any<UINT>(), Any<BOOL>(),
                                     Any<KelIncrementingString::SuffixStyle>(), Any<UINT>(), Any<UINT>());
    Construct<KelIncrementingString>(Any<LPCWSTR>(), Any<KelIncrementingString::SuffixStyle>(), Any<UINT>(),
                                     Any<UINT>());
    Construct<KelIncrementingString>(Any<KelIncrementingString::SuffixStyle>(), Any<UINT>(), Any<UINT>());
    Construct<KelIncrementingString>(Any<wchar_t>(), Any<int>(), Any<KelIncrementingString::SuffixStyle>(), Any<UINT>(),
                                     Any<UINT>());
    Keep(static_cast<KelIncrementingString& (KelIncrementingString::*)(const KelIncrementingString&)>(
        &KelIncrementingString::operator=));
    Keep(static_cast<KelIncrementingString& (KelIncrementingString::*)()>(&KelIncrementingString::operator++));
    Keep(static_cast<KelRmCString (*)(int)>(&KelIncrementingString::BuildSuffix));
    Keep(static_cast<void (*)(int, KelRmCString&)>(&KelIncrementingString::BuildSuffix));
    Keep(static_cast<int (*)(CString&, KelIncrementingString::SuffixStyle)>(&KelIncrementingString::ExtractNumber));
    Keep(static_cast<void (KelIncrementingString::*)(UINT&, UINT&) const>(&KelIncrementingString::GetRange));
    Keep(static_cast<void (KelIncrementingString::*)()>(&KelIncrementingString::Reset));
    Keep(static_cast<void (KelIncrementingString::*)(UINT, UINT, KelIncrementingString::SuffixStyle)>(
        &KelIncrementingString::SetRange));
    Keep(static_cast<KelIncrementingString::SuffixStyle (*)(KelIncrementingString::SuffixStyle,
                                                            KelIncrementingString::SuffixStyle)>(&operator|));
    // KelResMgr/KelRegistryAccess.h
    Construct<KelRegistryAccess>();
    Construct<KelRegistryAccess>(Any<HKEY>(), Any<const CString&>());
    Destroy<KelRegistryAccess>();
    Keep(static_cast<BOOL (KelRegistryAccess::*)(HKEY, const CString&)>(&KelRegistryAccess::Open));
    Keep(static_cast<void (KelRegistryAccess::*)()>(&KelRegistryAccess::Close));
    Keep(static_cast<BOOL (KelRegistryAccess::*)() const>(&KelRegistryAccess::IsOpen));
    Keep(static_cast<HKEY (KelRegistryAccess::*)() const>(&KelRegistryAccess::GetHandle));
    Keep(static_cast<void (KelRegistryAccess::*)()>(&KelRegistryAccess::Detach));
    Keep(static_cast<DWORD (KelRegistryAccess::*)(const CString&, DWORD*) const>(&KelRegistryAccess::GetValueType));
    Keep(static_cast<KelRmCString (KelRegistryAccess::*)(const CString&) const>(&KelRegistryAccess::GetStringValue));
    Keep(static_cast<DWORD (KelRegistryAccess::*)(const CString&) const>(&KelRegistryAccess::GetDwordValue));
    Keep(static_cast<BOOL (KelRegistryAccess::*)(const CString&, DWORD*, BYTE*, DWORD*) const>(
        &KelRegistryAccess::QueryValue));
    Keep(static_cast<BOOL (KelRegistryAccess::*)(DWORD, CString&) const>(&KelRegistryAccess::EnumKey));
    Keep(static_cast<BOOL (KelRegistryAccess::*)(DWORD, CString&, DWORD*) const>(&KelRegistryAccess::EnumValue));
    Keep(static_cast<BOOL (KelRegistryAccess::*)(HKEY, const CString&, BOOL, const KelRmCStringVector*) const>(
        &KelRegistryAccess::CopyTo));
    // KelResMgr/KelRegistryWriteAccess.h
    Construct<KelRegistryWriteAccess>();
    Construct<KelRegistryWriteAccess>(Any<HKEY>(), Any<const CString&>());
    Destroy<KelRegistryWriteAccess>();
    Keep(static_cast<BOOL (KelRegistryWriteAccess::*)(HKEY, const CString&)>(&KelRegistryWriteAccess::Open));
    Keep(static_cast<BOOL (KelRegistryWriteAccess::*)(const CString&, const CString&)>(
        &KelRegistryWriteAccess::SetStringValue));
    Keep(static_cast<BOOL (KelRegistryWriteAccess::*)(const CString&, DWORD)>(&KelRegistryWriteAccess::SetDwordValue));
    Keep(static_cast<BOOL (KelRegistryWriteAccess::*)(const CString&, DWORD, const BYTE*, DWORD)>(
        &KelRegistryWriteAccess::SetValue));
    Keep(static_cast<void (KelRegistryWriteAccess::*)(const CString&)>(&KelRegistryWriteAccess::CreateKey));
    Keep(static_cast<void (KelRegistryWriteAccess::*)(const CString&, const CString&)>(
        &KelRegistryWriteAccess::CreateKey));
    Keep(static_cast<void (KelRegistryWriteAccess::*)(const CString&, const KelRmCStringVector&)>(
        &KelRegistryWriteAccess::CreateKey));
    // KelResMgr/KelRegistryDeleteAccess.h
    Construct<KelRegistryDeleteAccess>();
    Construct<KelRegistryDeleteAccess>(Any<HKEY>(), Any<const CString&>());
    Destroy<KelRegistryDeleteAccess>();
    Keep(static_cast<BOOL (KelRegistryDeleteAccess::*)(const CString&)>(&KelRegistryDeleteAccess::DeleteValue));
    Keep(static_cast<BOOL (KelRegistryDeleteAccess::*)(const CString&)>(&KelRegistryDeleteAccess::DeleteKey));
    Keep(static_cast<BOOL (KelRegistryDeleteAccess::*)()>(&KelRegistryDeleteAccess::DeleteAllValues));
    Keep(static_cast<BOOL (KelRegistryDeleteAccess::*)()>(&KelRegistryDeleteAccess::DeleteAllSubKeys));
    Keep(static_cast<BOOL (KelRegistryDeleteAccess::*)(const CString&)>(&KelRegistryDeleteAccess::DeleteKeyTree));
    // KelResMgr/KelPlatform.h
    Keep(static_cast<FARPROC (*)(HMODULE, const wchar_t*)>(&KelGetProcAddress));
    Keep(static_cast<HRESULT (*)(const CString&, VARIANT*)>(&KelStringToVariant));
    Keep(static_cast<HRESULT (*)(const wchar_t*, VARIANT*)>(&KelStringToVariant));
    // KelResMgr/KelResMgrVersion.h
    Keep(static_cast<BOOL (*)(unsigned*, unsigned*, unsigned*)>(&KelResMgrGetVersion));
    // KelFramework/KelFrameworkMap.h
    Construct<CMapPtrToPtr>(Any<INT_PTR>());
    Destroy<CMapPtrToPtr>();
    Keep(static_cast<INT_PTR (CMapPtrToPtr::*)() const>(&CMapPtrToPtr::GetCount));
    Keep(static_cast<INT_PTR (CMapPtrToPtr::*)() const>(&CMapPtrToPtr::GetSize));
    Keep(static_cast<BOOL (CMapPtrToPtr::*)() const>(&CMapPtrToPtr::IsEmpty));
    Keep(static_cast<BOOL (CMapPtrToPtr::*)(void*, void*&) const>(&CMapPtrToPtr::Lookup));
    Keep(static_cast<void*& (CMapPtrToPtr::*)(void*)>(&CMapPtrToPtr::operator[]));
    Keep(static_cast<void (CMapPtrToPtr::*)(void*, void*)>(&CMapPtrToPtr::SetAt));
    Keep(static_cast<BOOL (CMapPtrToPtr::*)(void*)>(&CMapPtrToPtr::RemoveKey));
    Keep(static_cast<void (CMapPtrToPtr::*)()>(&CMapPtrToPtr::RemoveAll));
    Keep(static_cast<POSITION (CMapPtrToPtr::*)() const>(&CMapPtrToPtr::GetStartPosition));
    Keep(static_cast<void (CMapPtrToPtr::*)(POSITION&, void*&, void*&) const>(&CMapPtrToPtr::GetNextAssoc));
    Keep(static_cast<UINT (CMapPtrToPtr::*)() const>(&CMapPtrToPtr::GetHashTableSize));
    Keep(static_cast<void (CMapPtrToPtr::*)(UINT, BOOL)>(&CMapPtrToPtr::InitHashTable));
    Keep(static_cast<UINT (CMapPtrToPtr::*)(void*) const>(&CMapPtrToPtr::HashKey));
    // KelFramework/KelFrameworkMemFile.h
    Construct<CMemFile>(Any<UINT>());
    Construct<CMemFile>(Any<BYTE*>(), Any<UINT>(), Any<UINT>());
    Destroy<CMemFile>();
    Keep(static_cast<void (CMemFile::*)(BYTE*, UINT, UINT)>(&CMemFile::Attach));
    Keep(static_cast<BYTE* (CMemFile::*)()>(&CMemFile::Detach));
    Keep(static_cast<BOOL (CMemFile::*)(LPCWSTR, UINT, CFileException*)>(&CMemFile::Open));
    Keep(static_cast<UINT (CMemFile::*)(void*, UINT)>(&CMemFile::Read));
    Keep(static_cast<void (CMemFile::*)(const void*, UINT)>(&CMemFile::Write));
    Keep(static_cast<ULONGLONG (CMemFile::*)(LONGLONG, UINT)>(&CMemFile::Seek));
    Keep(static_cast<ULONGLONG (CMemFile::*)() const>(&CMemFile::GetPosition));
    Keep(static_cast<ULONGLONG (CMemFile::*)() const>(&CMemFile::GetLength));
    Keep(static_cast<void (CMemFile::*)(ULONGLONG)>(&CMemFile::SetLength));
    Keep(static_cast<void (CMemFile::*)()>(&CMemFile::Flush));
    Keep(static_cast<void (CMemFile::*)()>(&CMemFile::Close));
    Keep(static_cast<void (CMemFile::*)()>(&CMemFile::Abort));
    Keep(static_cast<const BYTE* (CMemFile::*)() const>(&CMemFile::GetData));
    // KelFramework/KelFrameworkModuleState.h
    Keep(static_cast<AFX_MODULE_STATE* (*)()>(&AfxGetAppModuleState));
    Keep(static_cast<AFX_MODULE_STATE* (*)()>(&AfxGetModuleState));
    Keep(static_cast<AFX_MODULE_STATE* (*)(AFX_MODULE_STATE*)>(&AfxSetModuleState));
    Keep(static_cast<AFX_MODULE_STATE* (*)(HINSTANCE)>(&AfxGetModuleStateFor));
    Keep(static_cast<HINSTANCE (*)()>(&AfxGetInstanceHandle));
    Keep(static_cast<HINSTANCE (*)()>(&AfxGetResourceHandle));
    Keep(static_cast<void (*)(HINSTANCE)>(&AfxSetResourceHandle));
    Keep(&__ImageBase);
    Keep(static_cast<AFX_MODULE_STATE* (*)()>(&AfxGetStaticModuleState));
    Construct<AFX_MAINTAIN_STATE2>(Any<AFX_MODULE_STATE*>());
    Destroy<AFX_MAINTAIN_STATE2>();
}

}  // namespace

// The check is passed by building and starting: unresolved names stop the link, and the Windows
// loader resolves ordinary imports before main, so a DLL without one of them keeps the process
// from starting.
int main(int argc, char**)
{
    // Never true: the references must be linked, not run.
    if (argc > 1000) {
        // argc is known only at run time, so the optimiser cannot remove this call together with
        // all the references. Running it would write through a null pointer.
        ReferenceEveryDeclaration();
    }
    // Reached whenever the program starts normally; the text says that link and load succeeded,
    // not that any of the functions works.
    std::puts("every declaration resolved");
    return 0;
}
