# Shared by the scripts: where the build lives and how Wine runs for it.
# Sourced, not executed.
KEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The preset: mingw (g++), ci (g++, warnings are errors; the default when
# CI=true) or clang (clang and lld, warnings are errors), each with its own
# build folder unless KEL_BUILD names one.
if [ -z "${KEL_PRESET:-}" ]; then
  KEL_PRESET=mingw
  if [ "${CI:-}" = "true" ]; then KEL_PRESET=ci; fi
fi
case $KEL_PRESET in
  clang) KEL_BUILD=${KEL_BUILD:-$KEL_ROOT/build-clang} ;;
  *) KEL_BUILD=${KEL_BUILD:-$KEL_ROOT/build} ;;
esac
# Absolute: the scripts change folders, and Wine wants an absolute prefix.
case $KEL_BUILD in /*) ;; *) KEL_BUILD=$PWD/$KEL_BUILD ;; esac
export KEL_BUILD KEL_PRESET

# Wine is looked up when it is started, not here: on a fresh machine the
# scripts source this file before setup has installed it.
kel_wine_find() {
  KEL_WINE64=/usr/lib/wine/wine64
  KEL_WINESERVER=/usr/lib/wine/wineserver
  [ -x "$KEL_WINE64" ] || KEL_WINE64=$(command -v wine64 || command -v wine || true)
  [ -x "$KEL_WINESERVER" ] || KEL_WINESERVER=$(command -v wineserver || true)
  if [ -z "$KEL_WINE64" ] || [ -z "$KEL_WINESERVER" ]; then
    echo "$(basename "$0"): Wine not found (scripts/setup installs it)" >&2
    return 1
  fi
  # Programs start through scripts/wine (see there why); it runs this binary.
  export KEL_WINE64_BIN=$KEL_WINE64
  KEL_WINE64=$KEL_ROOT/scripts/wine
}

# The prefix belongs to the build folder, never to the user's own Wine: the
# server of this prefix is stopped at the end. KEL_WINEPREFIX names another.
export WINEPREFIX=${KEL_WINEPREFIX:-$KEL_BUILD/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono/Gecko install prompts; no debugger sitting on a crashed test.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winedbg.exe=d"}
export WINEARCH=win64

# Starts a persistent wineserver for $WINEPREFIX (creating the prefix on first
# use) and arranges for it to stop when the calling script exits. Wine's
# background services must not inherit our pipes, or whoever reads our output
# waits for ever: every Wine start here has all three streams on /dev/null.
kel_wine_start() {
  kel_wine_find || return 1
  # Set before anything of Wine runs, so an interrupted start is cleaned up too.
  trap kel_wine_stop EXIT
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$KEL_WINE64" wineboot -i </dev/null >/dev/null 2>&1 || true
    # No display here: windows (dialogs created by the tools and tests) need Wine's null graphics driver.
    "$KEL_WINE64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f </dev/null >/dev/null 2>&1 || true
    "$KEL_WINESERVER" -w </dev/null >/dev/null 2>&1 || true
  fi
  if [ ! -f "$WINEPREFIX/.kel-fonts" ]; then
    kel_wine_fonts
    "$KEL_WINESERVER" -w </dev/null >/dev/null 2>&1 || true
    touch "$WINEPREFIX/.kel-fonts"
  fi
  "$KEL_WINESERVER" -p </dev/null >/dev/null 2>&1 || true
  "$KEL_WINE64" cmd /c exit </dev/null >/dev/null 2>&1 || true
}
# Dialog layouts are measured with the pinned fonts (scripts/setup installs
# them): the dialog fonts are DejaVu Sans, whatever else is installed, and
# fall back to the CJK font for the characters DejaVu lacks, so CJK texts
# draw instead of boxes (bold faces need links of their own). A prefix made
# before these settings (or the null driver) existed gets them once.
kel_wine_fonts() {
  local face key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  "$KEL_WINE64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f </dev/null >/dev/null 2>&1 || true
  for face in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "Microsoft Sans Serif" "Segoe UI"; do
    "$KEL_WINE64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "DejaVu Sans" /f \
      </dev/null >/dev/null 2>&1 || true
  done
  for face in "DejaVu Sans" "DejaVu Sans Bold"; do
    "$KEL_WINE64" reg add "$key" /v "$face" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f \
      </dev/null >/dev/null 2>&1 || true
  done
}
# Waits until the server is gone: a run started right after this one must be
# able to start its own persistent server for the same prefix.
kel_wine_stop() {
  "$KEL_WINESERVER" -k </dev/null >/dev/null 2>&1 || true
  "$KEL_WINESERVER" -w </dev/null >/dev/null 2>&1 || true
}
