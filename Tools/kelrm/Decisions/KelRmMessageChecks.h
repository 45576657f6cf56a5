// The checks of messages that count and choose, translation against
// reference, on plain data: the translation's syntax; in each plural every
// category the culture's rules use and other (messages), none the culture
// never uses (categories); the same argument names and kinds as the
// reference; every select key of the reference kept (messages).
#pragma once

#include "Decisions/KelRmResourceChecks.h"
#include "Decisions/KelRmTextChecks.h"

#include <string>
#include <vector>

// The findings for the pairs whose source is a message (a plural,
// selectordinal or select anywhere); other pairs are not looked at.
std::vector<KelRmResourceFinding> KelRmCheckMessages(const std::vector<KelRmTextPair>& pairs,
                                                     const std::wstring& culture);
