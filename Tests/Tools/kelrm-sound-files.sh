#!/usr/bin/env bash
# Every DLL kelrm writes is judged by tools nobody here wrote, on the host
# (binutils' objdump -p and windres -i), by kelrm's own reader, and by the
# system's loader under Wine (LoadStringW and GetFileVersionInfoW, through
# KelRmLoadCheck.exe): a table of templates through import, with
# translations that shrink and grow by a few bytes, a page and many pages,
# and through pseudo; kelrm's own XLIFF of each template passes xmllint.
#
# usage: kelrm-sound-files.sh template TEMPLATE.dll BIN_DIR WINE_WRAPPER
set -euo pipefail
scenario=$1
template=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
bin=$(cd "$3" && pwd)
wine=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
work=$(mktemp -d "${TMPDIR:-/tmp}/kelrm-sound.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

kelrm() { "$wine" "$bin/kelrm.exe" "$@" </dev/null; }
loadcheck() { "$wine" "$bin/KelRmLoadCheck.exe" "$@" </dev/null; }
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() {
  local want=$1; shift
  local rc=0
  kelrm "$@" >out.txt 2>err.txt || rc=$?
  [ "$rc" = "$want" ] || { cat out.txt err.txt >&2; fail "kelrm $* exited $rc, not $want"; }
}

# A PO file for every string of ref.json, each translated by the growth rule;
# expected.json holds what the imported DLL must then hold.
fill() {
  python3 - "$1" <<'PY'
import json, sys
growth = sys.argv[1]
ref = json.load(open("ref.json", encoding="utf-8"))["strings"]
def writable(text):
    try:
        text.encode("utf-8")
        return True
    except UnicodeEncodeError:
        return False
def quote(text):
    out = []
    for ch in text:
        if ch == "\\": out.append("\\\\")
        elif ch == '"': out.append('\\"')
        elif ch == "\n": out.append("\\n")
        elif ch == "\t": out.append("\\t")
        elif ch == "\r": out.append("\\r")
        elif ord(ch) < 0x20 or ord(ch) == 0x7F: out.append("\\%03o" % ord(ch))
        else: out.append(ch)
    return '"' + "".join(out) + '"'
po = ['msgid ""', 'msgstr ""', '"Language: de_DE\\n"', '"Content-Type: text/plain; charset=UTF-8\\n"', ""]
expected = {}
for n, entry in enumerate(ref):
    source = entry["text"]
    if growth == "shrink":
        target = source[:1]
    elif growth == "few":
        target = source + ("\u00e9" * 15 if n == 0 else "")
    elif growth == "page":
        target = source + ("x" * 2100 if n == 0 else "")
    else:
        target = (source + "\u8a33" * 300)[:65535]
    if not writable(source):
        expected[str(entry["id"])] = source
        continue
    po += ["msgctxt " + quote(str(entry["id"])), "msgid " + quote(source), "msgstr " + quote(target), ""]
    expected[str(entry["id"])] = target
open("filled.po", "w", encoding="utf-8").write("\n".join(po))
json.dump(expected, open("expected.json", "w", encoding="utf-8"))
PY
}

# dll passes objdump -p and windres -i without a word, its resource
# directory is the size of its .rsrc section, and kelrm's reader and the
# loader see the same strings (those of expected.json when given) and the
# template's version.
check_dll() {
  local dll=$1 expected=${2:-}
  x86_64-w64-mingw32-objdump -p "$dll" >objdump.txt 2>objdump.err || { cat objdump.err >&2; fail "$dll: objdump -p fails"; }
  [ ! -s objdump.err ] || { cat objdump.err >&2; fail "$dll: objdump -p warns"; }
  x86_64-w64-mingw32-objdump -h "$dll" >sections.txt 2>&1 || fail "$dll: objdump -h fails"
  local directory section
  directory=$(awk '/Resource Directory \[/ {print $4}' objdump.txt)
  section=$(awk '$2 == ".rsrc" {print $3}' sections.txt)
  [ -n "$directory" ] && [ "$directory" = "$section" ] ||
    fail "$dll: the resource directory's size ($directory) is not the .rsrc section's ($section)"
  x86_64-w64-mingw32-windres -i "$dll" -O rc -o windres.rc 2>windres.err || { cat windres.err >&2; fail "$dll: windres -i fails"; }
  [ ! -s windres.err ] || { cat windres.err >&2; fail "$dll: windres -i warns"; }
  expect 0 strings "$dll" --json
  cp out.txt kelrm.json
  loadcheck "$dll" >load.txt 2>load.err || { cat load.err >&2; fail "$dll: the loader cannot map it"; }
  python3 - "$dll" "$expected" <<'PY' || fail "$1: the strings differ"
import json, sys
dll, expected = sys.argv[1], sys.argv[2]
def units(text):
    b = text.encode("utf-16-le", "surrogatepass")
    return "".join("%04x" % (b[i] | b[i + 1] << 8) for i in range(0, len(b), 2))
mine = {str(e["id"]): e["text"] for e in json.load(open("kelrm.json", encoding="utf-8"))["strings"]}
loaded, version = {}, None
for line in open("load.txt", encoding="ascii"):
    parts = line.split()
    if parts[0] == "string":
        loaded[parts[1]] = parts[2] if len(parts) > 2 else ""
    elif parts[0] == "version":
        version = parts[1]
ok = True
mine_hex = {k: units(v) for k, v in mine.items()}
if mine_hex != loaded:
    diff = sorted(set(mine_hex.items()) ^ set(loaded.items()))[:3]
    print(dll + ": kelrm's reader and LoadStringW differ:", [(k, v[:40]) for k, v in diff], file=sys.stderr)
    ok = False
if expected:
    want = json.load(open(expected, encoding="utf-8"))
    if want != mine:
        bad = [k for k in sorted(set(want) | set(mine)) if want.get(k) != mine.get(k)][:3]
        print(dll + ": not the strings meant to be written, e.g. ids", bad, file=sys.stderr)
        ok = False
template_version = open("template-version.txt").read().strip()
if version != template_version:
    print(dll + ": version", version, "where the template has", template_version, file=sys.stderr)
    ok = False
sys.exit(0 if ok else 1)
PY
}

# dll records what it was made from: the template's file name, and a state
# for every text (one of the states given) that kelrm's texts shows; "-" (no
# state) only for a submenu or item named by its path, which texts of a
# pseudo DLL alone names by its pseudo path.
check_record() {
  local dll=$1 states=$2
  expect 0 texts "$dll" --json
  python3 - "$dll" "$states" "$(basename "$template")" <<'PY' || fail "$1: its record is not what was written"
import json, sys
dll, states, name = sys.argv[1], sys.argv[2].split(","), sys.argv[3]
doc = json.load(open("out.txt", encoding="utf-8"))
made = doc.get("madeFrom")
if made is None or made["file"].lower() != name.lower():
    print(dll + ": made from", made, "not", name, file=sys.stderr)
    sys.exit(1)
bad = [t["context"] for t in doc["texts"]
       if t.get("state") not in states and not (t.get("state") == "-" and t["context"].startswith("menu ") and " item " not in t["context"])][:3]
if bad:
    print(dll + ": texts without a state of", states, bad, file=sys.stderr)
    sys.exit(1)
PY
}

case $scenario in
template)
  [ -e "$template" ] || fail "$template not built"
  loadcheck "$template" | awk '$1 == "version" {print $2}' >template-version.txt
  expect 0 strings "$template" --json
  cp out.txt ref.json
  for growth in shrink few page pages; do
    fill "$growth"
    expect 0 import filled.po --template "$template" --out "$growth.dll" --force
    check_dll "$growth.dll" expected.json
    check_record "$growth.dll" translated,untranslated
  done
  # kelrm's own XLIFF of the template is well-formed to libxml2 too, and comes back exactly.
  expect 0 export "$template" --translation "$template" --language ja-JP --xliff --out own.xlf
  xmllint --noout own.xlf || fail "xmllint rejects kelrm's XLIFF of $template"
  expect 0 import own.xlf --template "$template" --out own.dll
  grep -q ' 0 to review, 0 with a changed source, 0 untranslated' out.txt || { cat out.txt >&2; fail "own.xlf: not every text came through"; }
  for expand in 0 30 1000; do
    expect 0 pseudo "$template" --out "pseudo$expand.dll" --expand "$expand"
    check_dll "pseudo$expand.dll"
    check_record "pseudo$expand.dll" pseudo
  done
  ;;
*)
  fail "unknown scenario $scenario"
  ;;
esac
echo "ok: $scenario $(basename "$template")"
