# The helpers of the installed KelResMgr package for a client module: the
# library beside the module in the build tree and in an install prefix, and a
# build step that checks the module's translations. Included by
# KelResMgrConfig.cmake, after the imported targets.
include_guard(GLOBAL)

set(_KEL_RESMGR_HELPERS_DIR ${CMAKE_CURRENT_LIST_DIR})

# kel_resmgr_deploy(<target>)
#
# Copies KelResMgr.dll, KelFramework.dll, KelSystemTools.dll and the culture
# folders of KelResMgrRes.dll (the library's own messages, which it looks for
# beside itself) into <target>'s output folder, on every build, so that a
# newer installation is always picked up. The C++ runtime needs no copy: it is
# linked into every module. <target>'s own resource DLLs
# (kel_resmgr_add_resource_dll) are built there already.
function(kel_resmgr_deploy target)
  set(commands)
  foreach(dll KelResMgr KelFramework KelSystemTools)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:KelResMgr::${dll}>"
         "$<TARGET_FILE_DIR:${target}>")
  endforeach()
  foreach(culture IN LISTS KelResMgr_CULTURES)
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:${target}>/${culture}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${KelResMgr_RUNTIME_DIR}/${culture}/KelResMgrRes.dll"
              "$<TARGET_FILE_DIR:${target}>/${culture}")
  endforeach()
  add_custom_target(${target}_KelResMgrDeploy ALL ${commands} VERBATIM)
  add_dependencies(${target}_KelResMgrDeploy ${target})
endfunction()

# kel_resmgr_install(<target> [DESTINATION <dir>])
#
# The install-time counterpart of kel_resmgr_deploy: installs <target> into
# <dir> (default: bin), with its resource DLLs in their culture folders, the
# three DLLs of the library and the library's culture folders beside it.
function(kel_resmgr_install target)
  cmake_parse_arguments(ARG "" "DESTINATION" "" ${ARGN})
  if(NOT ARG_DESTINATION)
    set(ARG_DESTINATION bin)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${ARG_DESTINATION})
  get_target_property(own ${target} KEL_RESMGR_RESOURCE_DLLS)
  if(own)
    foreach(entry IN LISTS own)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 culture)
      list(GET entry 1 resTarget)
      install(FILES $<TARGET_FILE:${resTarget}> DESTINATION ${ARG_DESTINATION}/${culture})
    endforeach()
  endif()
  foreach(dll KelResMgr KelFramework KelSystemTools)
    install(FILES $<TARGET_FILE:KelResMgr::${dll}> DESTINATION ${ARG_DESTINATION})
  endforeach()
  foreach(culture IN LISTS KelResMgr_CULTURES)
    install(FILES ${KelResMgr_RUNTIME_DIR}/${culture}/KelResMgrRes.dll DESTINATION ${ARG_DESTINATION}/${culture})
  endforeach()
endfunction()

# kel_resmgr_check_coverage(<target> FOLDER <dir> BASE <base name> [REFERENCE <culture>] [LAYOUT])
#
# A build step of <target>: after it is built, `kelrm coverage` compares every
# culture folder under <dir> holding <base name>Res.dll with the reference
# culture (default en-US), and the build fails, with kelrm's report, on a
# missing or extra id, an insert or conversion that differs, a blank
# translation or an unreadable DLL. The tool runs through
# CMAKE_CROSSCOMPILING_EMULATOR (Wine) when there is one. Resource DLLs of
# <target> made by kel_resmgr_add_resource_dll are built before the check.
# With LAYOUT, a dialog text that does not fit its control (`coverage --layout`)
# fails the build too.
function(kel_resmgr_check_coverage target)
  cmake_parse_arguments(ARG "LAYOUT" "FOLDER;BASE;REFERENCE" "" ${ARGN})
  if(NOT TARGET ${target} OR NOT ARG_FOLDER OR NOT ARG_BASE)
    message(FATAL_ERROR "kel_resmgr_check_coverage(${target}): an existing target, FOLDER and BASE are required")
  endif()
  if(NOT ARG_REFERENCE)
    set(ARG_REFERENCE en-US)
  endif()
  set(emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  list(JOIN emulator "|" emulator)
  set(layout "")
  if(ARG_LAYOUT)
    set(layout "|--layout")
  endif()
  set(check ${target}_KelResMgrCoverage)
  add_custom_target(${check} ALL
    COMMAND ${CMAKE_COMMAND} "-DKEL_EMULATOR=${emulator}" "-DKEL_TOOL=$<TARGET_FILE:KelResMgr::kelrm>"
            "-DKEL_ARGS=coverage|--folder|${ARG_FOLDER}|--base|${ARG_BASE}|--reference|${ARG_REFERENCE}${layout}"
            -P ${_KEL_RESMGR_HELPERS_DIR}/KelResMgrRunTool.cmake
    COMMENT "Checking the translations of ${ARG_BASE} under ${ARG_FOLDER}"
    VERBATIM)
  add_dependencies(${check} ${target})
endfunction()
