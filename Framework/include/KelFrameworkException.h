// The framework's exceptions: thrown as pointers to heap objects, caught as
// CException* in any module, released with Delete().
#pragma once

#include "KelFrameworkConfig.h"

class KELFW_API CException
{
public:
    CException() = default;
    virtual ~CException();
    // Frees the exception object; the catcher calls this once it is done.
    void Delete();

    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;
};

class KELFW_API CMemoryException : public CException
{
public:
    CMemoryException() = default;
    ~CMemoryException() override;
};

[[noreturn]] KELFW_API void AfxThrowMemoryException();
