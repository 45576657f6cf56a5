# cmake [-DKEL_EMULATOR=<a|b>] -DKEL_TOOL=<exe> -DKEL_ARGS=<a|b|...> [-DKEL_WINEPREFIX=<dir> [-DKEL_WINE=<runner>]]
#       [-DKEL_HINT=<text>]
#       -P KelResMgrRunTool.cmake
#
# Runs a tool of the package (through the emulator when one is given; the
# package's kelrm launcher brings Wine itself) as a build step: what the tool
# reports shows on the build's output, and the step fails when the tool exits
# non-zero, with KEL_HINT after the report. Under Wine the tool runs in the
# prefix KEL_WINEPREFIX (made on first use, one step at a time, through the
# Wine runner KEL_WINE), without Wine's debug output and its offers to
# install Mono or Gecko.
# The output goes through files, not pipes: a Wine that starts its server
# here would hand the server our pipes, and the build would wait on them.
string(REPLACE "|" ";" emulator "${KEL_EMULATOR}")
string(REPLACE "|" ";" args "${KEL_ARGS}")
string(RANDOM LENGTH 8 tag)
set(out ${CMAKE_CURRENT_BINARY_DIR}/kelrm-${tag}.out)
set(err ${CMAKE_CURRENT_BINARY_DIR}/kelrm-${tag}.err)
set(input)
if(CMAKE_HOST_UNIX)
  set(input INPUT_FILE /dev/null)
endif()
if(KEL_WINEPREFIX)
  set(ENV{WINEPREFIX} "${KEL_WINEPREFIX}")
  if(NOT DEFINED ENV{WINEDEBUG})
    set(ENV{WINEDEBUG} -all)
  endif()
  if(NOT DEFINED ENV{WINEDLLOVERRIDES})
    set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=;winedbg.exe=d")
  endif()
  # The first step makes the prefix, with Wine's null graphics driver (the
  # dialogs of `coverage --layout` are created where no display may be);
  # the others of a parallel build wait until it is made. A prefix that was
  # there already (one of the user's) is used as it is.
  set(made "${KEL_WINEPREFIX}/.kel-resmgr-made")
  set(lock "${KEL_WINEPREFIX}.lock")
  if(NOT EXISTS "${made}" AND (NOT IS_DIRECTORY "${KEL_WINEPREFIX}" OR EXISTS "${lock}"))
    get_filename_component(parent "${KEL_WINEPREFIX}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(LOCK "${lock}" GUARD PROCESS TIMEOUT 600)
    if(NOT IS_DIRECTORY "${KEL_WINEPREFIX}" AND KEL_WINE)
      execute_process(COMMAND ${KEL_WINE} reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /t REG_SZ /d null /f
        ${input} OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(IS_DIRECTORY "${KEL_WINEPREFIX}")
      file(TOUCH "${made}")
    endif()
    file(LOCK "${lock}" RELEASE)
  endif()
endif()
execute_process(COMMAND ${emulator} ${KEL_TOOL} ${args}
  ${input} OUTPUT_FILE ${out} ERROR_FILE ${err} RESULT_VARIABLE status)
file(READ ${out} text)
file(READ ${err} errors)
file(REMOVE ${out} ${err})
# The report as kelrm wrote it (its tables keep their columns), then the verdict.
# When the step passes, Wine's own lines (a new prefix being made) are left out.
string(REGEX REPLACE "(^|\n)wine: [^\n]*" "" quiet "${errors}")
string(STRIP "${text}${quiet}" report)
if(NOT status EQUAL 0)
  message(NOTICE "${text}${errors}")
  list(GET args 0 command)
  if(KEL_HINT)
    message(NOTICE "${KEL_HINT}")
  endif()
  message(FATAL_ERROR "kelrm ${command}: exit ${status} (see the report above)")
elseif(NOT report STREQUAL "")
  message(NOTICE "${report}")
endif()
