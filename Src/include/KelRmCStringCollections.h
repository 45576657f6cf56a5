// The vector and the list of KelRmCString. Both own their strings and keep
// them in the order they were appended; everything but the exported
// constructors is the standard container's own.
#pragma once

#include "KelRmCString.h"

#include <list>
#include <vector>

class KelRmCStringVector : public std::vector<KelRmCString>
{
public:
    KelRmCStringVector();
    using std::vector<KelRmCString>::vector;
};

class KelRmCStringList : public std::list<KelRmCString>
{
public:
    KelRmCStringList();
    using std::list<KelRmCString>::list;
};
