#include "KelFrameworkException.h"

CException::~CException() = default;
void CException::Delete() { delete this; }
CMemoryException::~CMemoryException() = default;

void AfxThrowMemoryException() { throw new CMemoryException(); }
