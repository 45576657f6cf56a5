# kel_add_resource_dll(<target> RC <file.rc> OUTPUT <path below the runtime
#                      output folder> [INCLUDE_DIRS <dir>...] [DEPENDS <file>...])
#
# Builds a resource-only DLL (no code, no entry point) from one .rc file, at
# ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/<OUTPUT>, e.g. en-US/KelResMgrRes.dll or
# fixtures/de-DE/CoreRes.dll. <target> is built by default; the DLL's path is
# its property KEL_RESOURCE_DLL. Nothing is installed: callers install the file.
# DEPENDS names files the .rc includes (windres reports no dependencies).
include(${CMAKE_CURRENT_LIST_DIR}/KelResMgrResourceDll.cmake)

function(kel_add_resource_dll target)
  cmake_parse_arguments(ARG "" "RC;OUTPUT" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT ARG_RC OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "kel_add_resource_dll(${target}): RC and OUTPUT are required")
  endif()
  set(dll ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${ARG_OUTPUT})
  get_filename_component(dllDir ${dll} DIRECTORY)
  get_filename_component(dllName ${dll} NAME)
  set(includes)
  foreach(dir IN LISTS ARG_INCLUDE_DIRS)
    get_filename_component(dir ${dir} ABSOLUTE)
    list(APPEND includes ${dir})
  endforeach()
  kel_resmgr_resource_library(${target} RC ${ARG_RC} DIRECTORY ${dllDir} NAME ${dllName}
    INCLUDE_DIRS ${includes} DEPENDS ${ARG_DEPENDS})
  set_target_properties(${target} PROPERTIES KEL_RESOURCE_DLL ${dll})
endfunction()
