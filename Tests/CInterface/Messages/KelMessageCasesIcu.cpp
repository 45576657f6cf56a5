// The judge: ICU's MessageFormat on the host, over the table the library's
// runner formats too. Prints one line a case: culture, pattern, value,
// gender, text.
#include "KelMessageCases.h"

#include <unicode/msgfmt.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <string>

// Makes one formatter for each culture and pattern and runs it over the values the table lets
// through, once for each gender. Failures become output lines instead of ending the run, so the
// result is 0 either way.
int main()
{
    for (const KelMessageCulture& culture : kMessageCultures) {
        for (size_t p = 0; p < sizeof kMessagePatterns / sizeof *kMessagePatterns; ++p) {
            UErrorCode status = U_ZERO_ERROR;
            icu::MessageFormat format(icu::UnicodeString::fromUTF8(kMessagePatterns[p]),
                                      icu::Locale::createCanonical(culture.icuLocale), status);
            // A pattern that does not parse gives a single line without value and gender, and the
            // run goes on with the next pattern.
            if (U_FAILURE(status)) {
                std::printf("%s\t%zu\tpattern error %s\n", culture.culture, p, u_errorName(status));
                continue;
            }
            for (size_t v = 0; v < sizeof kMessageValues / sizeof *kMessageValues; ++v) {
                if (!KelMessageCaseTaken(p, kMessageValues[v]))
                    continue;
                for (const char* gender : kMessageGenders) {
                    const KelMessageValue& value = kMessageValues[v];
                    const icu::UnicodeString names[] = {"n", "g", "who"};
                    // The cast picks the int64_t constructor: where int64_t is long, a plain long
                    // long would be ambiguous. Arguments pair with names by position.
                    const icu::Formattable args[] = {value.isDouble ? icu::Formattable(value.d)
                                                                    : icu::Formattable(static_cast<int64_t>(value.i)),
                                                     icu::Formattable(gender), icu::Formattable("Anna")};
                    icu::UnicodeString text;
                    // ICU calls do nothing when handed a failed status, so without this reset one
                    // failure would spread to all later cases of the pattern.
                    status = U_ZERO_ERROR;
                    format.format(names, args, 3, text, status);
                    std::string utf8;
                    if (U_FAILURE(status))
                        utf8 = std::string("error ") + u_errorName(status);
                    else
                        text.toUTF8String(utf8);
                    std::printf("%s\t%zu\t%zu\t%s\t%s\n", culture.culture, p, v, gender, utf8.c_str());
                }
            }
        }
    }
    return 0;
}
