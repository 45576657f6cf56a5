#!/usr/bin/env bash
# The translation loop of kelrm judged by tools nobody here wrote, run on the
# host: gettext's msgfmt checks every PO kelrm exports; translate-toolkit
# converts kelrm's files (po2xliff, xliff2po) and edits them the way a
# translator's tool does, and kelrm imports what they write.
#
# usage: kelrm-translation-tools.sh SCENARIO BIN_DIR WINE_WRAPPER
# kelrm.exe runs under Wine with the prefix and settings of the caller
# (scripts/test exports them).
set -euo pipefail
scenario=$1
bin=$(cd "$2" && pwd)
wine=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
fixtures=$bin/kelrm-fixtures
work=$(mktemp -d "${TMPDIR:-/tmp}/kelrm-tools.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# The toolkit's own Python (the one its scripts start with), which has its modules.
toolkit_python=$(head -1 "$(command -v po2xliff)" | sed 's/^#! *//')

kelrm() { "$wine" "$bin/kelrm.exe" "$@" </dev/null; }
fail() { echo "FAIL: $*" >&2; exit 1; }
# Runs kelrm, expects exit code $1; its output lands in out.txt and err.txt.
expect() {
  local want=$1; shift
  local rc=0
  kelrm "$@" >out.txt 2>err.txt || rc=$?
  [ "$rc" = "$want" ] || { cat out.txt err.txt >&2; fail "kelrm $* exited $rc, not $want"; }
}
check_po() { msgfmt --check -o /dev/null "$1" || fail "msgfmt --check rejects $1"; }

case $scenario in
msgfmt)
  # Every PO kelrm writes passes msgfmt --check: the header, the escapes, the
  # c-format marks, fuzzy entries with their previous text.
  mkdir complete gaps
  expect 0 export --folder "$fixtures/complete" --base ToolDemo --po --out-dir complete
  # it-IT is not an image: reported, the others are still written.
  expect 1 export --folder "$fixtures/gaps" --base ToolDemo --po --out-dir gaps
  grep -q 'it-IT.*not a PE image' err.txt || fail "it-IT (not an image) should be reported"
  expect 0 export "$fixtures/complete/en-US/ToolDemoRes.dll" --translation "$fixtures/complete/de-DE/ToolDemoRes.dll" \
    --previous-reference "$fixtures/ToolDemo.old.dll" --language de-DE --po --out previous.po
  expect 0 export "$fixtures/Tricky.dll" --language fr-FR --po --out tricky.po
  expect 0 export "$fixtures/wine/cmd.exe" --translation "$fixtures/wine/cmd.exe" --language de-DE --po --out cmd.po
  expect 0 export "$fixtures/wine/tzres.dll" --translation "$fixtures/wine/tzres.dll" --language fr-FR --po --out tzres.po
  for po in complete/de-DE.po gaps/de-DE.po gaps/fr-FR.po previous.po tricky.po cmd.po tzres.po; do check_po "$po"; done
  # gaps/fr-FR.po: translations whose inserts differ are offered for review, not as done.
  grep -B1 -A3 '^msgctxt "1002"' gaps/fr-FR.po | grep -q '#, fuzzy' || fail "fr-FR 1002 should be fuzzy"
  # The changed text is fuzzy with its old text; the text new since is untranslated.
  grep -A2 '#, fuzzy' previous.po | grep -q '#| msgid "%1!d! files copied."' || fail "no previous msgid in previous.po"
  [ "$(awk '/^msgctxt "1003"/ {f = 1} f && /^msgstr/ {print; exit}' previous.po)" = 'msgstr ""' ] ||
    fail "1003 is new since: untranslated"
  # c-format is what makes msgfmt check the conversions: a swapped one is caught.
  sed 's/^msgstr "%s kann nicht/msgstr "%d kann nicht/' complete/de-DE.po >swapped.po
  ! msgfmt --check -o /dev/null swapped.po 2>/dev/null || fail "msgfmt should reject a swapped conversion"
  ;;

memory)
  # A translation memory: texts of the same source come as suggestions to
  # review (fuzzy, a note naming their origin), similar ones as notes; msgfmt
  # and pofilter read the files, and import of the untouched file keeps those
  # texts untranslated.
  ref=$fixtures/complete/en-US/ToolDemoRes.dll
  expect 0 export "$ref" --translation "$fixtures/complete/de-DE/ToolDemoRes.dll" --language de-DE --po --out memory.po
  expect 0 export "$fixtures/ToolDemo.old.dll" --language de-DE --po --out old.po --memory memory.po
  grep -q 'memory: 3 to review, 1 with similar texts' out.txt || { cat out.txt >&2; fail "memory counts"; }
  grep -B3 '^msgctxt "1000"' old.po | grep -q '#, fuzzy' || fail "1000 should be a fuzzy suggestion"
  grep -B3 '^msgctxt "1000"' old.po | grep -q '^#\. from the memory: memory.po, 1000$' || fail "1000 names its origin"
  grep -B4 '^msgctxt "1001"' old.po | grep -q '^#\. similar: "%2: %1!d! Dateien kopiert\." (76 %), source "%1!d! files copied to %2\.", memory.po, 1001$' ||
    fail "1001 should name its similar text"
  [ "$(awk '/^msgctxt "1001"/ {f = 1} f && /^msgstr/ {print; exit}' old.po)" = 'msgstr ""' ] || fail "1001 stays untranslated"
  # The texts of dialogs and menus from a translated DLL with its reference, in XLIFF too.
  res=$fixtures/resfaults
  expect 0 export "$fixtures/Dialogs.dll" --language de-DE --po --out dialogs.po \
    --memory "$res/de-DE/DialogsRes.dll=$res/en-US/DialogsRes.dll"
  grep -q '^#\. from the memory: .*DialogsRes.dll, dialog 100 caption$' dialogs.po || fail "dialog caption from the DLL pair"
  expect 0 export "$fixtures/Dialogs.dll" --language de-DE --xliff --out dialogs.xlf \
    --memory "$res/de-DE/DialogsRes.dll=$res/en-US/DialogsRes.dll"
  grep -q 'state="needs-review-translation"' dialogs.xlf || fail "XLIFF suggestions need review"
  ! grep -q 'state="translated"' dialogs.xlf || fail "nothing from the memory is translated"
  # Each dialog text's picture, as a note the tools keep to themselves.
  expect 0 export "$fixtures/Dialogs.dll" --language de-DE --po --out pictures.po --pictures pics
  grep -q '^#\. picture: pics/dialog-100.png, control at [0-9]*,[0-9]* [0-9]*x[0-9]* px$' pictures.po ||
    fail "dialog texts name their pictures"
  [ -s pics/dialog-100.png ] || fail "no picture of dialog 100"
  for po in old.po dialogs.po pictures.po; do check_po "$po"; done
  for file in old.po dialogs.po dialogs.xlf pictures.po; do
    pofilter --progress=none -i "$file" -o "filtered-$file" >/dev/null 2>pofilter.err || { cat pofilter.err >&2; fail "pofilter cannot read $file"; }
    [ -s "filtered-$file" ] || fail "pofilter read nothing of $file"
  done
  # The untouched file imports with the reference's texts where the memory only suggested.
  expect 0 import old.po --template "$fixtures/ToolDemo.old.dll" --out imported.dll
  expect 0 strings "$fixtures/ToolDemo.old.dll"
  cp out.txt reference.txt
  expect 0 strings imported.dll
  diff <(cut -f2- reference.txt | grep -v '^reference\|strings in') <(cut -f2- out.txt | grep -v '^reference\|strings in') >/dev/null ||
    { diff reference.txt out.txt >&2; fail "the imported DLL should keep the reference's texts"; }
  expect 0 import dialogs.xlf --template "$fixtures/Dialogs.dll" --out dialogs.dll
  expect 0 texts "$fixtures/Dialogs.dll"
  cp out.txt reference.txt
  expect 0 texts dialogs.dll
  # The imported DLL records each text's state: none is translated.
  ! grep -Eq '^.{46}translated ' out.txt || { cat out.txt >&2; fail "a suggestion was imported as translated"; }
  sed -E 's/^(.{46})(fuzzy|untranslated) +/\1/; s/^(context +kind +)state +/\1/' out.txt >texts.txt
  cmp -s reference.txt texts.txt || { diff reference.txt texts.txt >&2; fail "the imported dialogs should keep the reference's texts"; }
  ;;

toolkit)
  # translate-toolkit converts kelrm's files both ways; kelrm reads what it writes.
  ref=$fixtures/complete/en-US/ToolDemoRes.dll
  de=$fixtures/complete/de-DE/ToolDemoRes.dll
  expect 0 export "$ref" --translation "$de" --language de-DE --po --out de.po
  expect 0 export "$ref" --translation "$de" --language de-DE --xliff --out de.xlf
  po2xliff -i de.po -o from-po.xlf >/dev/null 2>&1
  xliff2po -i de.xlf -o from-xliff.po >/dev/null 2>&1
  xliff2po -i from-po.xlf -o twice.po >/dev/null 2>&1
  expect 0 import from-po.xlf --template "$ref" --out a.dll
  # xliff2po's header names no language: --language does.
  expect 0 import from-xliff.po --template "$ref" --out b.dll --language de-DE
  expect 0 import twice.po --template "$ref" --out c.dll --language de-DE
  for dll in a.dll b.dll c.dll; do
    expect 0 diff "$de" "$dll"
  done
  ;;

edited)
  # A translator's tool fills every entry, marks one for review and breaks one
  # insert; import writes nothing unless --force, and then the entry to
  # review takes the reference text.
  ref=$fixtures/complete/en-US/ToolDemoRes.dll
  for format in po xliff; do
    ext=$format; [ $format = xliff ] && ext=xlf
    expect 0 export "$ref" --language de-DE --$format --out "empty.$ext"
    $toolkit_python - "empty.$ext" "filled.$ext" <<'PY'
import sys
from translate.storage import factory
store = factory.getobject(sys.argv[1])
for unit in store.units:
    if unit.isheader():
        continue
    ids = [unit.getcontext()] + [ref.rsplit(":", 1)[-1] for ref in unit.getlocations()] + [unit.getid()]
    sid = next((i for i in ids if i and i.isdigit()), None)
    unit.target = "[de] " + unit.source
    if sid == "1002":
        unit.markfuzzy(True)
    if sid == "1001":
        unit.target = unit.target.replace("%1!d!", "%1")
    if hasattr(unit, "markapproved"):
        unit.markapproved(sid != "1002")
store.savefile(sys.argv[2])
PY
    expect 1 import "filled.$ext" --template "$ref" --out de.dll
    grep -q 'id 1001: inserts differ' err.txt || fail "$format: the broken insert of 1001 is not reported"
    [ ! -e de.dll ] || fail "$format: a DLL was written despite the broken insert"
    expect 0 import "filled.$ext" --template "$ref" --out de.dll --force
    expect 0 strings de.dll --language de-DE
    grep -q '^  1000       9  \[de\] Open$' out.txt || { cat out.txt >&2; fail "$format: 1000 not translated"; }
    grep -q '^  1002      26  Cannot open %s (error %d).$' out.txt || { cat out.txt >&2; fail "$format: 1002 (fuzzy) should be the reference text"; }
    grep -q '^  1001      .*\[de\] %1 files' out.txt || { cat out.txt >&2; fail "$format: 1001 written as forced"; }
    rm de.dll
  done
  # --untranslated omit leaves out what has no translation and what is to review.
  sed '/^msgctxt "1000"/,/^msgstr/ s/^msgstr .*/msgstr ""/' filled.po >partial.po
  expect 0 import partial.po --template "$ref" --out omit.dll --untranslated omit --force
  expect 0 strings omit.dll
  ! grep -qE '^  100[02] ' out.txt || { cat out.txt >&2; fail "1000 (empty) and 1002 (fuzzy) should be left out"; }
  grep -q '^  1004 ' out.txt || fail "1004 should be there"
  ;;

roundtrip)
  # Real string tables (two of Wine's own files) and the hard cases of the
  # Tricky fixture: export, import into de-DE, and the strings of the result
  # in de-DE are the source's; the result loads through the manager.
  [ -e "$fixtures/Tricky.dll" ] || fail "fixtures not built"
  for src in "$fixtures/wine/cmd.exe" "$fixtures/wine/tzres.dll" "$fixtures/Tricky.dll"; do
    [ -e "$src" ] || continue
    expect 0 strings "$src"
    cp out.txt source.txt
    for format in po xliff; do
      expect 0 export "$src" --translation "$src" --language de-DE --$format --out file.$format
      expect 0 import file.$format --template "$src" --out imported.dll
      # Every text arrived as written: none fell back to the reference as a changed source.
      grep -q ' 0 to review, 0 with a changed source, 0 untranslated' out.txt || { cat out.txt >&2; fail "$src via $format: not every text came through"; }
      expect 0 strings imported.dll --language de-DE
      cmp -s out.txt source.txt || { diff source.txt out.txt >&2 || true; fail "$src via $format: strings differ"; }
    done
    mkdir -p app/de-DE
    cp imported.dll app/de-DE/TripRes.dll
    id=$(awk 'NR==2 {print $1}' source.txt)
    expect 0 resolve --folder app --base Trip --culture de-DE --id "$id" --json
    grep -q '"loaded": ".*de-DE' out.txt || { cat out.txt >&2; fail "$src: the manager did not load the de-DE DLL"; }
    grep -q '"string": {"id": '"$id"', "text": "' out.txt || { cat out.txt >&2; fail "$src: string $id not loaded"; }
  done
  ;;

resources)
  # Dialogs, menus, version texts and message tables through PO and XLIFF,
  # and through translate-toolkit's conversions of both: binutils' windres
  # reads every imported DLL, and its resources are the reference's with
  # only the texts replaced (and the version block in German).
  ref=$fixtures/Dialogs.dll
  windres=$(command -v x86_64-w64-mingw32-windres) || fail "windres not found"
  # windres's listing without comments, languages, the message table
  # (whose replaced entries are stored as UTF-16, so their bytes differ) and
  # the record of what the imported DLL was made from (its own resource).
  listing() {
    "$windres" -i "$1" -O rc | perl -0pe 's{/\*.*?\*/}{}gs' | grep -v -e '^LANGUAGE' -e '^ *$' |
      awk '/^1 (11|"KELRMSOURCE")/ {skip = 1} !skip {print} skip && /^END/ {skip = 0}'
  }
  listing "$ref" | sed 's/"040904B0"/"040704B0"/; s/"Translation", 0x409,/"Translation", 0x407,/' >expected.rc
  for format in po xliff; do
    ext=$format; [ $format = xliff ] && ext=xlf
    expect 0 export "$ref" --language de-DE --$format --out "empty.$ext"
    [ $format = po ] && check_po empty.po
    $toolkit_python - "empty.$ext" "filled.$ext" <<'PY'
import sys
from translate.storage import factory
store = factory.getobject(sys.argv[1])
for unit in store.units:
    if unit.isheader():
        continue
    unit.target = "de " + unit.source
    if hasattr(unit, "markapproved"):
        unit.markapproved(True)
store.savefile(sys.argv[2])
PY
    [ $format = po ] && check_po filled.po
    expect 0 import "filled.$ext" --template "$ref" --out "de-$format.dll"
    grep -q '(44 translated, 0 to review, 0 with a changed source, 0 untranslated' out.txt ||
      { cat out.txt >&2; fail "$format: not every text of the dialogs and menus came through"; }
    x86_64-w64-mingw32-objdump -p "de-$format.dll" >/dev/null || fail "$format: objdump cannot read the imported DLL"
    listing "de-$format.dll" | sed 's/"de /"/g; s/L"de /L"/g' >imported.rc
    diff expected.rc imported.rc >&2 || fail "$format: the imported resources differ in more than their texts"
  done
  # The toolkit's conversions keep a text's place only in its reference, which is read.
  po2xliff -i filled.po -o from-po.xlf >/dev/null 2>&1
  xliff2po -i filled.xlf -o from-xliff.po >/dev/null 2>&1
  expect 0 import from-po.xlf --template "$ref" --out a.dll
  expect 0 import from-xliff.po --template "$ref" --out b.dll --language de-DE
  for dll in a.dll b.dll; do
    expect 0 diff de-po.dll "$dll"
  done
  # Wine's own programs, whose dialogs and menus another resource compiler
  # built: every text comes through both formats unchanged, and windres reads
  # the result.
  for src in "$fixtures/wine/notepad.exe" "$fixtures/wine/regedit.exe"; do
    [ -e "$src" ] || continue
    for format in po xliff; do
      expect 0 export "$src" --translation "$src" --language de-DE --$format --out "wine.$format"
      [ $format = po ] && check_po wine.po
      expect 0 import "wine.$format" --template "$src" --out wine.dll
      grep -q ' 0 to review, 0 with a changed source, 0 untranslated, as the reference text)' out.txt ||
        { cat out.txt >&2; fail "$src via $format: not every text came through"; }
      "$windres" -i wine.dll -O rc >/dev/null || fail "$src via $format: windres cannot read the imported file"
      expect 0 diff "$src" wine.dll
    done
  done
  ;;

stale)
  # Texts reworded after an import, judged by gettext: the DLL was imported
  # from a translation of Dialogs.dll, the reference is now Dialogs.v2.dll
  # (one string, one dialog text and one menu item reworded).
  mkdir -p app/en-US app/de-DE
  expect 0 export "$fixtures/Dialogs.dll" --language de-DE --po --out old.pot
  msgen old.pot -o old.po 2>/dev/null || fail "msgen cannot read kelrm's template"
  expect 0 import old.po --template "$fixtures/Dialogs.dll" --out app/de-DE/DialogsRes.dll
  cp "$fixtures/Dialogs.v2.dll" app/en-US/DialogsRes.dll
  expect 0 export app/en-US/DialogsRes.dll --translation app/de-DE/DialogsRes.dll --language de-DE --po --out kelrm.po
  check_po kelrm.po
  expect 0 export app/en-US/DialogsRes.dll --language de-DE --po --out new.pot
  fuzzy() { msgattrib --only-fuzzy "$1" | grep -E '^(msgctxt|#\| msgid)' || true; }
  fuzzy kelrm.po >kelrm.txt
  printf '%s\n' '#| msgid "Ready"' 'msgctxt "1"' '#| msgid "&Open...\tCtrl+O"' 'msgctxt "menu 200 item 40001"' \
    '#| msgid "Centered note"' 'msgctxt "dialog 100 control 1003"' >want.txt
  cmp -s kelrm.txt want.txt || { diff want.txt kelrm.txt >&2 || true; fail "msgattrib --only-fuzzy: not exactly the three reworded texts"; }
  # msgmerge --previous takes kelrm's fuzzy entries and previous lines as its own ...
  msgmerge -q --previous kelrm.po new.pot -o merged.po || fail "msgmerge cannot merge kelrm's file"
  fuzzy merged.po >merged.txt
  cmp -s merged.txt kelrm.txt || { diff kelrm.txt merged.txt >&2 || true; fail "msgmerge rewrites kelrm's fuzzy entries"; }
  # ... and what it finds itself from the old file (by likeness of texts) kelrm finds too, with the same old text.
  msgmerge -q --previous old.po new.pot -o own.po || fail "msgmerge cannot merge the old file"
  fuzzy own.po >own.txt
  [ -s own.txt ] || fail "msgmerge found no reworded text at all"
  python3 - <<'PY' || fail "msgmerge marks an entry kelrm does not"
import sys
def pairs(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    return {(lines[i + 1], lines[i]) for i in range(0, len(lines) - 1, 2)}
sys.exit(0 if pairs("own.txt") <= pairs("kelrm.txt") else 1)
PY
  ;;

pofiles)
  # PO files as translators' editors leave them, each judged by msgfmt
  # --check: import accepts what it accepts and refuses what it refuses.
  ref=$fixtures/complete/en-US/ToolDemoRes.dll
  header='msgid ""
msgstr ""
"Project-Id-Version: ToolDemoRes.dll\n"
"PO-Revision-Date: 2027-01-01 00:00+0000\n"
"Last-Translator: \n"
"Language-Team: \n"
"Language: de_DE\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
'
  open='msgctxt "1000"
msgid "Open"
msgstr "Öffnen"
'
  cannot='#, c-format
msgctxt "1002"
msgid "Cannot open %s (error %d)."'
  case_file() {  # case_file NAME BODY: the header, then BODY
    printf '%s\n%s' "$header" "$2" >"$1.po"
  }
  case_file plain "$open"
  case_file comment-apart "#. a note for the translator

$open"
  case_file comment-at-end "$open
# the end"
  case_file msgstr-apart 'msgctxt "1000"
msgid "Open"

msgstr "Öffnen"'
  case_file msgid-apart 'msgctxt "1000"

msgid "Open"
msgstr "Öffnen"'
  case_file string-apart 'msgctxt "1000"
msgid "Open"
msgstr "Öff"

"nen"'
  case_file no-blank-between "$open"'msgctxt "1004"
msgid "Progress: 50% done, 100%% sure"
msgstr ""'
  case_file obsolete-between '#~ msgctxt "7"
#~ msgid "old"
#~ msgstr "alt"
'"$open"
  case_file indented '  msgctxt "1000"
	msgid "Open"
    msgstr "Öffnen"'
  case_file crlf "$(printf '%s\r\n' 'msgctxt "1000"' 'msgid "Open"' 'msgstr "Öffnen"')"
  case_file comment-inside 'msgctxt "1000"
msgid "Open"
# a note
msgstr "Öffnen"'
  case_file comment-after-msgctxt 'msgctxt "1000"
#. a note
msgid "Open"
msgstr "Öffnen"'
  case_file bad-utf8-comment "$(printf '# caf\xe9\n')
$open"
  case_file bad-utf8-msgstr "$(printf 'msgctxt "1000"\nmsgid "Open"\nmsgstr "caf\xe9"\n')"
  case_file c-format-bang "$cannot"'
msgstr "%s kann nicht geöffnet werden (%! %d)."'
  case_file c-format-good "$cannot"'
msgstr "%s kann nicht geöffnet werden (Fehler %d)."'
  case_file end-break 'msgctxt "1000"
msgid "Open"
msgstr "Öffnen\n"'
  case_file begin-break 'msgctxt "1000"
msgid "Open"
msgstr "\nÖffnen"'
  case_file fuzzy-break '#, fuzzy
msgctxt "1000"
msgid "Open"
msgstr "Öffnen\n"'
  case_file twice "$open
$open"
  case_file unknown-keyword 'msgctxt "1000"
msgid "Open"
msgtext "Öffnen"'
  case_file bad-escape 'msgctxt "1000"
msgid "Open"
msgstr "\q"'
  case_file no-msgstr 'msgctxt "1000"
msgid "Open"'
  case_file unterminated 'msgctxt "1000"
msgid "Open"
msgstr "Öffnen'
  accepted=0 refused=0 wrong=""
  for po in *.po; do
    judge=accepts
    msgfmt --check -o /dev/null "$po" 2>/dev/null || judge=refuses
    rc=0
    kelrm import "$po" --template "$ref" --out out.dll >out.txt 2>err.txt || rc=$?
    verdict=accepts
    [ "$rc" = 0 ] || verdict=refuses
    printf '  %-24s msgfmt %-8s kelrm %-8s %s\n' "${po%.po}" "$judge" "$verdict" "$(head -1 err.txt)"
    [ "$judge" = accepts ] && accepted=$((accepted + 1)) || refused=$((refused + 1))
    [ "$judge" = "$verdict" ] || wrong="$wrong ${po%.po}"
    if [ "$verdict" = refuses ]; then
      [ "$rc" = 2 ] || [ "$rc" = 1 ] || fail "$po: exit $rc"
      grep -q "$po: line [0-9]*: " err.txt || fail "$po: the refusal names no line"
    fi
  done
  [ -z "$wrong" ] || fail "import and msgfmt --check disagree on:$wrong"
  [ "$accepted" -gt 5 ] && [ "$refused" -gt 5 ] || fail "the table needs files of both kinds ($accepted, $refused)"
  ;;

converters)
  # Every conversion path of translate-toolkit and gettext, on a DLL whose
  # texts repeat across string table, menus and a dialog (and on Wine's
  # regedit and notepad): each file a tool writes imports to the very DLL
  # the filled file gives, or import names what it cannot place.
  fill() {  # fill IN OUT same|places: every target filled, by source or by place
    $toolkit_python - "$1" "$2" "$3" <<'PY'
import sys
from translate.storage import factory
store = factory.getobject(sys.argv[1])
n = 0
for unit in store.units:
    if unit.isheader():
        continue
    n += 1
    unit.target = ("de " if sys.argv[3] == "same" else "de%d " % n) + unit.source
    if hasattr(unit, "markapproved"):
        unit.markapproved(True)
store.savefile(sys.argv[2])
PY
  }
  # A PO without any msgctxt: what a tool that keeps only the references writes.
  drop_msgctxt() { awk '/^msgctxt/ {skip = 1; next} skip && /^"/ {next} {skip = 0; print}' "$1" >"$2"; }
  for src in "$fixtures/Duplicates.dll" "$fixtures/wine/regedit.exe" "$fixtures/wine/notepad.exe"; do
    [ -e "$src" ] || continue
    name=$(basename "$src")
    expect 0 export "$src" --language de-DE --po --out empty.po
    expect 0 export "$src" --language de-DE --xliff --out empty.xlf
    for how in places same; do
      fill empty.po filled.po $how
      fill empty.xlf filled.xlf $how
      check_po filled.po
      expect 0 import filled.po --template "$src" --out direct.dll
      grep -q ', 0 untranslated' out.txt || { cat out.txt >&2; fail "$name: the filled file is not complete"; }
      paths="po2xliff xliff2po po2xliff+xliff2po xliff2po+po2xliff pomerge msgcat msgmerge msguniq"
      [ $how = same ] && paths="$paths nomsgctxt+msguniq"
      for path in $paths; do
        rm -f converted.*
        case $path in
        po2xliff) po2xliff -i filled.po -o converted.xlf ;;
        xliff2po) xliff2po -i filled.xlf -o converted.po ;;
        po2xliff+xliff2po) po2xliff -i filled.po -o step.xlf && xliff2po -i step.xlf -o converted.po ;;
        xliff2po+po2xliff) xliff2po -i filled.xlf -o step.po && po2xliff -i step.po -o converted.xlf ;;
        pomerge) pomerge -t empty.po -i filled.po -o converted.po ;;
        msgcat) msgcat filled.po -o converted.po ;;
        msgmerge) msgmerge --quiet filled.po empty.po -o converted.po ;;
        msguniq) msguniq filled.po -o converted.po ;;
        # Identical sources merged into one entry with one reference per place.
        nomsgctxt+msguniq) drop_msgctxt filled.po step.po && msguniq step.po -o converted.po ;;
        esac >/dev/null 2>&1 || fail "$name: $path failed"
        converted=$(ls converted.*)
        expect 0 import "$converted" --template "$src" --out converted.dll --language de-DE
        grep -q ', 0 untranslated' out.txt || { cat out.txt err.txt >&2; fail "$name via $path ($how): texts lost"; }
        expect 0 diff direct.dll converted.dll
        "$wine" "$bin/kelrm.exe" texts direct.dll >a.txt </dev/null
        "$wine" "$bin/kelrm.exe" texts converted.dll >b.txt </dev/null
        cmp -s a.txt b.txt || { diff a.txt b.txt >&2 || true; fail "$name via $path ($how): texts differ"; }
      done
    done
  done
  # A translation of another DLL matches no text of this one: named, exit 1,
  # nothing written; --force writes what matches.
  expect 0 export "$fixtures/Duplicates.dll" --language de-DE --po --out dup.po
  fill dup.po other.po same
  expect 1 import other.po --template "$fixtures/Dialogs.dll" --out other.dll
  grep -q 'other.po: line [0-9]*: id 100 ("Open") matches no text of' err.txt || { cat err.txt >&2; fail "unmatched id not named"; }
  grep -q 'other.po: line [0-9]*: "menu 300 item 40001" ("&Open") matches no text of' err.txt ||
    { cat err.txt >&2; fail "unmatched menu item not named"; }
  grep -q 'other.po: 18 of 18 entries match no text of the template' err.txt || { cat err.txt >&2; fail "no count"; }
  [ ! -e other.dll ] || fail "a DLL was written from a file of another DLL"
  ;;

stdout)
  # A full disk under standard output is an error, not a silent success.
  rc=0
  kelrm strings "$fixtures/Tricky.dll" >/dev/full 2>err.txt || rc=$?
  [ "$rc" = 2 ] || fail "strings to /dev/full exited $rc, not 2"
  grep -q 'standard output' err.txt || { cat err.txt >&2; fail "no message about standard output"; }
  # A PO file to standard output that cannot take it: no summary of success before the error.
  rc=0
  kelrm export "$fixtures/Tricky.dll" --language de-DE --po -o - >/dev/full 2>err.txt || rc=$?
  [ "$rc" = 2 ] || fail "export -o - to /dev/full exited $rc, not 2"
  grep -q 'kelrm export: standard output: ' err.txt || { cat err.txt >&2; fail "export: no message about standard output"; }
  ! grep -q '^export: ' err.txt || { cat err.txt >&2; fail "export: a summary of success before the error"; }
  ;;

plurals)
  # Messages that count: a plural message is a PO plural entry in the target
  # language's gettext forms (msgfmt checks the header and the count of
  # msgstr[]), every other message one entry flagged icu-message-format; a
  # filled entry imports as the message in the language's categories, the
  # same through po2xliff and xliff2po and through kelrm's own XLIFF.
  ref=$fixtures/messages/en-US/MsgRes.dll
  for lang in pl-PL ru-RU ar-EG fr-FR ja-JP de-DE; do
    expect 0 export "$ref" --language $lang --po --out $lang.po
    check_po $lang.po
    n=$(sed -n 's/^"Plural-Forms: nplurals=\([0-9]\).*/\1/p' $lang.po)
    [ -n "$n" ] || fail "$lang.po has no Plural-Forms"
    forms=$(awk '/^msgctxt "1"$/ {f = 1} f && /^msgstr\[/ {c++} f && /^$/ {exit} END {print c}' $lang.po)
    [ "$forms" = "$n" ] || fail "$lang.po: $forms forms for nplurals=$n"
    grep -B6 '^msgctxt "3"$' $lang.po | grep -q '#, icu-message-format' || fail "$lang.po: 3 is not flagged"
  done
  grep -q '^"Plural-Forms: nplurals=3; plural=(n == 1) ? 0 : ' pl-PL.po || fail "pl-PL.po: not Polish forms"
  grep -q '^"Plural-Forms: nplurals=1; plural=0;' ja-JP.po || fail "ja-JP.po: not one form"
  # French: a million is a form of its own, as CLDR's rules say.
  grep -q '^"Plural-Forms: nplurals=3;.*n % 1000000 == 0' fr-FR.po || fail "fr-FR.po: no form for millions"
  grep -q '^#\. other (numbers such as 0.1) has no form of its own here and takes that of msgstr\[2\]' pl-PL.po ||
    fail "pl-PL.po: no note for decimals"
  grep -A2 '^msgctxt "1"$' pl-PL.po | grep -q '^msgid_plural "You have # new files."' || fail "pl-PL.po: msgid_plural"

  # A translator fills the Polish forms.
  "$toolkit_python" - pl-PL.po filled.po <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
forms = ["Masz # nowy plik.", "Masz # nowe pliki.", "Masz # nowych plików."]
out, ctx = [], None
for line in text.split("\n"):
    if line.startswith("msgctxt "):
        ctx = line
    if ctx == 'msgctxt "1"' and line.startswith("msgstr["):
        k = int(line[7])
        line = 'msgstr[%d] "%s"' % (k, forms[k])
    out.append(line)
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(out))
PY
  check_po filled.po
  expect 0 import filled.po --template "$ref" --out po.dll
  want='{count, plural, one {Masz # nowy plik.} few {Masz # nowe pliki.} many {Masz # nowych plików.} other {Masz # nowych plików.}}'
  expect 0 strings po.dll
  grep -qF "$want" out.txt || { cat out.txt >&2; fail "the message made of the forms"; }
  # Through the toolkit both ways, and through kelrm's own XLIFF.
  po2xliff -i filled.po -o from-po.xlf >/dev/null 2>&1
  grep -q 'restype="x-gettext-plurals"' from-po.xlf || fail "po2xliff wrote no plural group"
  xliff2po -i from-po.xlf -o twice.po >/dev/null 2>&1
  expect 0 import from-po.xlf --template "$ref" --out a.dll
  expect 0 import twice.po --template "$ref" --out b.dll --language pl-PL
  expect 0 export "$ref" --translation po.dll --language pl-PL --xliff --out own.xlf
  grep -q '<group id="1" resname="1" restype="x-gettext-plurals">' own.xlf || fail "own.xlf has no plural group"
  expect 0 import own.xlf --template "$ref" --out c.dll
  expect 0 export "$ref" --translation po.dll --language pl-PL --po --out again.po
  check_po again.po
  expect 0 import again.po --template "$ref" --out d.dll
  for dll in a.dll b.dll c.dll d.dll; do
    expect 0 diff po.dll "$dll"
  done
  # A translated message that coverage would refuse is refused here too.
  awk '/^msgctxt "3"$/ {f = 1} f && /^msgstr / {print "msgstr \"{gender, select, female {Ona} other {Oni}} to polubili.\""; f = 0; next} {print}' \
    filled.po >select.po
  expect 1 import select.po --template "$ref" --out select.dll
  grep -q "id 3: select 'gender' lacks male" err.txt || { cat err.txt >&2; fail "the lost select key"; }
  [ ! -e select.dll ] || fail "select.dll written"
  # A form left out is no translation: the reference text.
  sed 's/^msgstr\[2\] "Masz # nowych plików."/msgstr[2] ""/' filled.po >partial.po
  expect 0 import partial.po --template "$ref" --out partial.dll
  expect 0 strings partial.dll
  grep -qF 'You have {count, plural' out.txt || fail "a partial entry should take the reference text"
  ;;

*)
  fail "unknown scenario $scenario"
  ;;
esac
echo "ok: $scenario"
