#!/usr/bin/env python3
"""Turns CLDR's plural rules (plurals.xml, ordinals.xml) into C++.

    KelPluralRules.py SUPPLEMENTAL_DIR RULES_OUT [SAMPLES_OUT [FORMS_OUT]]

RULES_OUT gets one function per distinct rule set (operands in, category out),
the categories each set uses, and per kind (cardinal, ordinal) the sorted
table of CLDR locale names with the set each one takes. SAMPLES_OUT gets every
@integer and @decimal sample of every rule with its ranges expanded, for the
tests. FORMS_OUT gets, per locale of the cardinal rules, what gettext's
integer plural forms make of them: the categories integers take, in CLDR's
order (msgstr[0], msgstr[1], ...), an example of each, and the Plural-Forms
expression that picks among them. All are made at build time; none is
edited by hand.
"""

import re
import sys
import xml.etree.ElementTree as ET

CATEGORIES = ["zero", "one", "two", "few", "many", "other"]
ENUM = {c: "KEL_PLURAL_" + c.upper() for c in CATEGORIES}

# Operands held as a 64-bit value and a flag for a value too long for it
# (only its last 18 digits kept, which is all that a modulo by a power of ten
# up to 10^18 needs).
BIG_OPERANDS = {"i", "f", "t"}
INT_OPERANDS = {"v": "o.v", "w": "o.w", "e": "o.e", "c": "o.e"}


class RuleError(Exception):
    pass


def tokenize(text):
    tokens = re.findall(r"\.\.|!=|=|%|,|[a-z]+|\d+|\S", text)
    return tokens


def compile_condition(text):
    """A CLDR condition as a C++ expression over KelPluralOperands o."""
    tokens = tokenize(text)
    pos = [0]

    def peek():
        return tokens[pos[0]] if pos[0] < len(tokens) else None

    def take(expected=None):
        tok = peek()
        if tok is None or (expected is not None and tok != expected):
            raise RuleError("expected %r at %r in %r" % (expected, tok, text))
        pos[0] += 1
        return tok

    def value():
        tok = take()
        if not tok.isdigit():
            raise RuleError("expected a number, got %r in %r" % (tok, text))
        return int(tok)

    def relation():
        operand = take()
        if operand not in BIG_OPERANDS and operand not in INT_OPERANDS and operand != "n":
            raise RuleError("unknown operand %r in %r" % (operand, text))
        mod = None
        if peek() == "%":
            take()
            mod = value()
        op = take()
        if op not in ("=", "!="):
            raise RuleError("unknown relation %r in %r" % (op, text))
        ranges = []
        while True:
            low = value()
            high = low
            if peek() == "..":
                take()
                high = value()
            ranges.append((low, high))
            if peek() != ",":
                break
            take()
        # n is the number itself: an integer range holds only integer values
        # of n, which are those of i when no visible fraction digit is nonzero.
        if operand == "n":
            base, big, guard = "o.i", "o.iBig", "o.t == 0 && !o.tBig"
        elif operand in BIG_OPERANDS:
            base, big, guard = "o." + operand, "o." + operand + "Big", None
        else:
            base, big, guard = INT_OPERANDS[operand], None, None
        if mod is not None:
            if big is not None and 10 ** 18 % mod != 0:
                raise RuleError("modulo %d needs more digits than are kept in %r" % (mod, text))
            expr = "(%s %% %dull)" % (base, mod) if big is not None else "(%s %% %d)" % (base, mod)
            big = None
        else:
            expr = base
        tests = []
        for low, high in ranges:
            if low == high:
                tests.append("%s == %d" % (expr, low))
            elif low == 0:
                tests.append("%s <= %d" % (expr, high))  # unsigned: no test against 0
            else:
                tests.append("(%s >= %d && %s <= %d)" % (expr, low, expr, high))
        inside = " || ".join(tests)
        parts = [p for p in (guard, ("!" + big) if big else None, "(" + inside + ")") if p]
        test = "(" + " && ".join(parts) + ")"
        return test if op == "=" else "!" + test

    def and_condition():
        parts = [relation()]
        while peek() == "and":
            take()
            parts.append(relation())
        return parts[0] if len(parts) == 1 else "(" + " && ".join(parts) + ")"

    def condition():
        parts = [and_condition()]
        while peek() == "or":
            take()
            parts.append(and_condition())
        return parts[0] if len(parts) == 1 else "(" + " || ".join(parts) + ")"

    result = condition()
    if peek() is not None:
        raise RuleError("trailing %r in %r" % (peek(), text))
    return result


def compile_integer_condition(text):
    """A CLDR condition for an integer n (v, w, f, t, e and c are 0) as a
    gettext expression: a string, or True / False when it does not depend on n."""
    tokens = tokenize(text)
    pos = [0]

    def peek():
        return tokens[pos[0]] if pos[0] < len(tokens) else None

    def take():
        pos[0] += 1
        return tokens[pos[0] - 1]

    def relation():
        operand = take()
        mod = None
        if peek() == "%":
            take()
            mod = int(take())
        op = take()
        ranges = []
        while True:
            low = int(take())
            high = low
            if peek() == "..":
                take()
                high = int(take())
            ranges.append((low, high))
            if peek() != ",":
                break
            take()
        if operand in ("n", "i"):
            expr = "n %% %d" % mod if mod is not None else "n"
            tests = []
            for low, high in ranges:
                if low == high:
                    tests.append("%s == %d" % (expr, low))
                elif low == 0:
                    tests.append("%s <= %d" % (expr, high))
                else:
                    tests.append("(%s >= %d && %s <= %d)" % (expr, low, expr, high))
            inside = " || ".join(tests)
            if op == "=":
                return inside if len(tests) == 1 else "(" + inside + ")"
            if len(tests) == 1 and " == " in inside and not inside.startswith("("):
                return inside.replace(" == ", " != ")
            return "!(" + inside + ")"
        inside = any(low <= 0 <= high for low, high in ranges)
        return inside if op == "=" else not inside

    def and_condition():
        parts = [relation()]
        while peek() == "and":
            take()
            parts.append(relation())
        if any(p is False for p in parts):
            return False
        parts = [p for p in parts if p is not True]
        if not parts:
            return True
        return parts[0] if len(parts) == 1 else " && ".join(parts)

    def condition():
        parts = [and_condition()]
        while peek() == "or":
            take()
            parts.append(and_condition())
        if any(p is True for p in parts):
            return True
        parts = [p for p in parts if p is not False]
        if not parts:
            return False
        return parts[0] if len(parts) == 1 else " || ".join("(" + p + ")" if "&&" in p else p for p in parts)

    return condition()


def enclosed(text):
    """Whether text is one parenthesised expression."""
    if not text.startswith("("):
        return False
    depth = 0
    for k, c in enumerate(text):
        depth += 1 if c == "(" else -1 if c == ")" else 0
        if depth == 0:
            return k == len(text) - 1
    return False


def plural_forms(entries):
    """(categories, examples, expression, other examples) for gettext's forms of one
    cardinal rule set: the categories with @integer samples, in CLDR's order."""
    forms = []
    rest = []
    for count, condition, integers, decimals in entries:
        if integers:
            # A number that is not 0 where there is one: 5 files rather than 0.
            forms.append((count, condition, ([i for i in integers if i != "0"] or integers)[0]))
        else:
            # A fraction that shows: 0.1 rather than 0.0.
            shown = [d for d in decimals if re.search(r"\.\d*[1-9]", d)]
            rest.append((count, (shown or decimals or [""])[0]))
    expression = str(len(forms) - 1)
    for index in range(len(forms) - 2, -1, -1):
        count, condition, _ = forms[index]
        test = compile_integer_condition(condition) if condition else True
        if test is True:
            expression = str(index)
        elif test is not False:
            expression = "%s ? %d : %s" % (test if enclosed(test) else "(" + test + ")", index, expression)
    return [f[0] for f in forms], [f[2] for f in forms], expression, rest


def expand_samples(text):
    """The sample numbers of one @integer or @decimal list, ranges expanded."""
    samples = []
    for item in text.split(","):
        item = item.strip()
        if not item or item == "…":
            continue
        if "~" not in item:
            samples.append(item)
            continue
        low, high = item.split("~")
        if re.search("[ce]", low + high):
            raise RuleError("range with an exponent: %r" % item)
        digits = len(low.split(".")[1]) if "." in low else 0
        if (len(high.split(".")[1]) if "." in high else 0) != digits:
            raise RuleError("range of unequal fraction digits: %r" % item)
        lo = int(low.replace(".", ""))
        hi = int(high.replace(".", ""))
        for k in range(lo, hi + 1):
            if digits:
                s = str(k).rjust(digits + 1, "0")
                samples.append(s[:-digits] + "." + s[-digits:])
            else:
                samples.append(str(k))
    return samples


def read_rules(path, split=False):
    """[(locales, [(category, condition text, samples)])] in the file's order;
    with split, the @integer and @decimal samples apart."""
    groups = []
    root = ET.parse(path).getroot()
    for rules in root.iter("pluralRules"):
        locales = rules.get("locales").split()
        entries = []
        for rule in rules.findall("pluralRule"):
            count = rule.get("count")
            if count not in CATEGORIES:
                raise RuleError("unknown category %r in %s" % (count, path))
            text = rule.text or ""
            condition = text.split("@")[0].strip()
            samples = {"integer": [], "decimal": []}
            for part in re.findall(r"@(integer|decimal)([^@]*)", text):
                samples[part[0]] += expand_samples(part[1])
            if split:
                entries.append((count, condition, samples["integer"], samples["decimal"]))
            else:
                entries.append((count, condition, samples["integer"] + samples["decimal"]))
        groups.append((locales, entries))
    return groups


def c_string(s):
    return 'L"' + s + '"'


def generate_forms(folder, forms_out):
    out = ["// Made at build time by cmake/KelPluralRules.py from CLDR's plurals.xml: do not edit."]
    sets = []
    locales = {}
    for names, entries in read_rules(folder + "/plurals.xml", split=True):
        sets.append(plural_forms(entries))
        for name in names:
            locales[name] = len(sets) - 1
    out.append("static const KelRmPluralFormsSet kPluralFormsSets[] = {")
    for categories, examples, expression, rest in sets:
        out.append('    {%d, "%s", "%s", "%s", "nplurals=%d; plural=%s;"},' % (
            len(categories), " ".join(categories), " ".join(examples),
            " ".join("%s:%s" % r for r in rest), len(categories), expression))
    out.append("};")
    out.append("static const KelRmPluralFormsLocale kPluralFormsLocales[] = {")
    for name in sorted(locales, key=lambda n: n.lower()):
        out.append('    {"%s", %d},' % (name.lower(), locales[name]))
    out.append("};")
    with open(forms_out, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def generate(folder, rules_out, samples_out):
    kinds = [("Cardinal", folder + "/plurals.xml"), ("Ordinal", folder + "/ordinals.xml")]
    functions = {}  # body -> index
    bodies = []
    masks = []
    tables = {}
    sample_rows = []
    for kind, path in kinds:
        locales = {}
        for names, entries in read_rules(path):
            lines = []
            mask = 1 << CATEGORIES.index("other")
            for count, condition, samples in entries:
                mask |= 1 << CATEGORIES.index(count)
                if count != "other" and condition:
                    lines.append("    if (%s)\n        return %s;" % (compile_condition(condition), ENUM[count]))
                sample_rows.append((kind == "Ordinal", names, count, samples))
            body = "\n".join(lines + ["    return KEL_PLURAL_OTHER;"])
            if body not in functions:
                functions[body] = len(bodies)
                bodies.append(body)
                masks.append(mask)
            for name in names:
                if name in locales:
                    raise RuleError("locale %s twice in %s" % (name, path))
                locales[name] = functions[body]
        tables[kind] = locales

    out = []
    out.append("// Made at build time by cmake/KelPluralRules.py from CLDR's plurals.xml and")
    out.append("// ordinals.xml: do not edit.")
    for index, body in enumerate(bodies):
        out.append("static int KelPluralRule%d(const KelPluralOperands& o)" % index)
        out.append("{")
        out.append("    (void)o;")
        out.append(body)
        out.append("}")
    out.append("static const KelPluralRuleFn kPluralRules[] = {")
    out.append("    " + ", ".join("KelPluralRule%d" % i for i in range(len(bodies))) + "};")
    out.append("static const UINT kPluralRuleCategories[] = {")
    out.append("    " + ", ".join("0x%02x" % m for m in masks) + "};")
    for kind, locales in tables.items():
        # Sorted by the lowercase names the lookup compares.
        names = sorted(locales, key=lambda n: n.lower())
        out.append("// %d locales" % len(names))
        out.append("static const KelPluralLocale k%sLocales[] = {" % kind)
        for name in names:
            out.append('    {"%s", %d},' % (name.lower(), locales[name]))
        out.append("};")
    with open(rules_out, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")

    if samples_out:
        out = ["// Made at build time by cmake/KelPluralRules.py from CLDR's samples: do not edit."]
        for n, (ordinal, names, count, samples) in enumerate(sample_rows):
            out.append("static const wchar_t* const kSamples%d[] = {%s};" % (
                n, ", ".join(c_string(s) for s in samples) if samples else "nullptr"))
        out.append("static const KelPluralSampleRule kPluralSampleRules[] = {")
        for n, (ordinal, names, count, samples) in enumerate(sample_rows):
            out.append('    {%s, L"%s", %s, kSamples%d, %d},' % (
                "true" if ordinal else "false", " ".join(names), ENUM[count], n, len(samples)))
        out.append("};")
        for kind, locales in tables.items():
            out.append("static const int k%sLocaleCount = %d;" % (kind, len(locales)))
        with open(samples_out, "w", encoding="utf-8") as f:
            f.write("\n".join(out) + "\n")


def main():
    if len(sys.argv) not in (3, 4, 5):
        sys.stderr.write(__doc__)
        return 2
    try:
        generate(sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) >= 4 else None)
        if len(sys.argv) == 5:
            generate_forms(sys.argv[1], sys.argv[4])
    except (RuleError, OSError, ET.ParseError) as error:
        sys.stderr.write("KelPluralRules.py: %s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
