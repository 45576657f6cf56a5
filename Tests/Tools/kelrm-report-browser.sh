#!/usr/bin/env bash
# kelrm report's page as a reader sees it: opened from a file:// URL in
# headless Chromium (Debian's chromium), with no network. The matrix, the
# findings and their links are in the page Chromium builds, each link's
# target exists, and every picture loads.
#
# usage: kelrm-report-browser.sh BIN_DIR WINE_WRAPPER
# kelrm.exe runs under Wine with the prefix and settings of the caller
# (scripts/test exports them). Without a Chromium that starts, the test is
# skipped (exit 77).
set -euo pipefail
bin=$(cd "$1" && pwd)
wine=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
fixtures=$bin/kelrm-fixtures
work=$(mktemp -d "${TMPDIR:-/tmp}/kelrm-report.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

browser=$(command -v chromium || command -v chromium-browser || true)
# No network, no profile of the user's, no GPU; root needs --no-sandbox.
chrome() {
  timeout 60 "$browser" --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions \
    --user-data-dir="$work/profile" --proxy-server='127.0.0.1:9' --proxy-bypass-list='<-loopback>' "$@" \
    </dev/null 2>>"$work/chromium.log"
}
if [ -z "$browser" ] || ! chrome --dump-dom 'data:text/html,<p>ok</p>' | grep -q '<p>ok</p>'; then
  echo "SKIP: headless Chromium cannot start here (scripts/setup installs chromium)"
  exit 77
fi

rc=0
"$wine" "$bin/kelrm.exe" report --folder "$fixtures/layout" --base LayoutDemo --out-dir report --progress \
  </dev/null >out.txt 2>err.txt || rc=$?
[ "$rc" = 0 ] || { cat out.txt err.txt >&2; fail "kelrm report exited $rc"; }
# One progress line per culture.
[ "$(grep -c '^kelrm report: \[[0-9]/3\]' err.txt)" = 3 ] || { cat err.txt >&2; fail "no progress line per culture"; }
[ -f report/index.html ] || fail "no index.html"

page="file://$work/report/index.html"
chrome --dump-dom "$page" >dom.html
grep -q '<table id="matrix">' dom.html || fail "no matrix"
for kind in strings dialogs menus 'version texts' 'message tables' 'all texts' errors warnings; do
  grep -q "<th>$kind</th>" dom.html || fail "the matrix has no column for $kind"
done
grep -q '<tfoot><tr><td>all 2 translations</td>' dom.html || fail "no totals row"
for culture in en-US de-DE ja-JP; do
  grep -q "<a href=\"#culture-$culture\">$culture</a>" dom.html || fail "no row for $culture"
  grep -q "<section id=\"culture-$culture\">" dom.html || fail "no section for $culture"
done
# de-DE's version texts lack one of three and keep another in English.
grep -q 'title="1 of 3 translated; 1 missing, 1 untranslated, 0 stale"><span class="bar"><span style="width:33%">' dom.html ||
  fail "de-DE's version texts should be 33 % translated"
# Exactly the two findings, each linking to the picture of its dialog.
[ "$(grep -c '<li class="overflow">' dom.html)" = 2 ] || fail "expected exactly 2 layout findings"
grep -q '<li class="overflow"><a href="#de-DE-dialog-100">dialog 100, control 1001 (static)</a>: needs [0-9]*×[0-9]* px, has [0-9]*×[0-9]*: “[^”]*” <code>msgctxt "dialog 100 control 1001"</code> <code>#: LayoutDemoRes.dll:dialog%20100%20control%201001</code></li>' dom.html ||
  fail "finding 1001 missing or not linked"
grep -q '<li class="overflow"><a href="#de-DE-dialog-100">dialog 100, control 1004 (checkbox)</a>' dom.html ||
  fail "finding 1004 missing or not linked"
for target in $(grep -o 'href="#[^"]*"' dom.html | sed 's/href="#//; s/"$//' | sort -u); do
  grep -q "id=\"$target\"" dom.html || fail "link #$target has no target"
done
# The reference and the translation side by side.
grep -A3 'id="de-DE-dialog-100"' dom.html | grep -q 'src="pictures/en-US/dialog-100.png"' ||
  fail "de-DE's dialog 100 is not beside the reference's"
grep -A3 'id="de-DE-menu-200"' dom.html | grep -q 'src="pictures/en-US/menu-200.png"' ||
  fail "de-DE's menu 200 is not beside the reference's"

# Every picture loads: the same page with a script of the test's own that
# marks each image once the page has loaded (the report itself has none).
sed 's|</body>|<script>addEventListener("load",()=>{for(const i of document.images)i.setAttribute("data-test",i.complete\&\&i.naturalWidth>0?"loaded":"broken");document.body.setAttribute("data-test","done")})</script></body>|' \
  report/index.html >report/check.html
chrome --virtual-time-budget=10000 --dump-dom "file://$work/report/check.html" >check.txt
grep -q '<body data-test="done">' check.txt || fail "the page did not finish loading"
images=$(grep -o '<img [^>]*>' check.txt | wc -l)
loaded=$(grep -o '<img [^>]*data-test="loaded"[^>]*>' check.txt | wc -l)
[ "$images" -ge 5 ] || fail "expected at least 5 pictures, found $images"
[ "$loaded" = "$images" ] || fail "$loaded of $images pictures load"

# And it draws: a screenshot of the page is a picture of some size.
chrome --window-size=1200,1600 --screenshot="$work/shot.png" "$page" >/dev/null
[ "$(stat -c %s shot.png)" -gt 20000 ] || fail "the screenshot is (nearly) empty"
if [ -n "${KELRM_REPORT_KEEP:-}" ]; then cp -r report shot.png "$KELRM_REPORT_KEEP"/; fi
echo "report page checked: $images pictures"
