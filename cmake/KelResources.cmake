# kel_add_resource_dll(<target> RC <file.rc> OUTPUT <path below the runtime
#                      output folder> [INCLUDE_DIRS <dir>...] [DEPENDS <file>...])
#
# Builds a resource-only DLL (no code, no entry point) from one .rc file, at
# ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/<OUTPUT>, e.g. en-US/KelResMgrRes.dll or
# fixtures/de-DE/CoreRes.dll. <target> is built by default; the DLL's path is
# its property KEL_RESOURCE_DLL. Nothing is installed: callers install the file.
# DEPENDS names files the .rc includes (windres reports no dependencies).
function(kel_add_resource_dll target)
  cmake_parse_arguments(ARG "" "RC;OUTPUT" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT ARG_RC OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "kel_add_resource_dll(${target}): RC and OUTPUT are required")
  endif()
  get_filename_component(rc ${ARG_RC} ABSOLUTE)
  set(dll ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${ARG_OUTPUT})
  get_filename_component(dllDir ${dll} DIRECTORY)
  set(obj ${CMAKE_CURRENT_BINARY_DIR}/${target}.res.o)
  set(includes)
  foreach(dir IN LISTS ARG_INCLUDE_DIRS)
    get_filename_component(dir ${dir} ABSOLUTE)
    list(APPEND includes -I ${dir})
  endforeach()
  get_filename_component(rcDir ${rc} DIRECTORY)

  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_RC_COMPILER} -I ${rcDir} ${includes} -O coff -i ${rc} -o ${obj}
    DEPENDS ${rc} ${ARG_DEPENDS}
    COMMENT "Compiling resources ${ARG_OUTPUT}"
    VERBATIM)
  # ld for PE has no --no-entry: entry point 0 makes a DLL without one.
  add_custom_command(OUTPUT ${dll}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dllDir}
    COMMAND ${CMAKE_CXX_COMPILER} -shared -nostdlib -Wl,-e,0 -o ${dll} ${obj}
    DEPENDS ${obj}
    COMMENT "Linking resource DLL ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${dll})
  set_target_properties(${target} PROPERTIES KEL_RESOURCE_DLL ${dll})
endfunction()
