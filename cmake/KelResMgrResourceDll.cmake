# Resource-only DLLs (a string table, no code, no entry point), for the
# library's own build and, installed with the package, for its clients.
include_guard(GLOBAL)

# kel_resmgr_resource_library(<target> RC <file.rc> DIRECTORY <dir> NAME <file name>
#                             [INCLUDE_DIRS <dir>...] [DEPENDS <file>...])
#
# <dir>/<file name> from one .rc file, built as an ordinary shared library so
# that the configured compiler, its target and its linker do the work. The
# entry point is the image base: an entry RVA of 0, which the loader reads as
# "no entry point", and a name both ld and lld accept (lld takes no "-e 0").
# DEPENDS names files the .rc includes (windres reports no dependencies).
function(kel_resmgr_resource_library target)
  cmake_parse_arguments(ARG "" "RC;DIRECTORY;NAME" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT ARG_RC OR NOT ARG_DIRECTORY OR NOT ARG_NAME)
    message(FATAL_ERROR "kel_resmgr_resource_library(${target}): RC, DIRECTORY and NAME are required")
  endif()
  get_filename_component(rc ${ARG_RC} ABSOLUTE)
  get_filename_component(rcDir ${rc} DIRECTORY)
  get_filename_component(stem ${ARG_NAME} NAME_WLE)
  add_library(${target} SHARED ${rc})
  target_include_directories(${target} PRIVATE ${rcDir} ${ARG_INCLUDE_DIRS})
  if(ARG_DEPENDS)
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${ARG_DEPENDS})
  endif()
  set_target_properties(${target} PROPERTIES
    LINKER_LANGUAGE C
    PREFIX ""
    SUFFIX ".dll"
    OUTPUT_NAME ${stem}
    RUNTIME_OUTPUT_DIRECTORY ${ARG_DIRECTORY}
    # No import library beside the DLL: there is nothing to import.
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${target}-lib)
  foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES CMAKE_BUILD_TYPE)
    string(TOUPPER "${config}" config)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY_${config} ${ARG_DIRECTORY})
  endforeach()
  target_link_options(${target} PRIVATE -nostdlib -Wl,-e,__ImageBase)
endfunction()

# kel_resmgr_add_resource_dll(<target> CULTURE <culture> RC <file.rc>
#                             [NAME <base name>] [INCLUDE_DIRS <dir>...] [DEPENDS <file>...])
#
# The resource DLL of module <target> (an executable or DLL) for one culture:
# <culture>/<base name>Res.dll in <target>'s output folder, where the manager
# looks for it when the module registers by its own path. <base name> is the
# module's output name unless NAME gives another. Building <target> builds it;
# kel_resmgr_install(<target>) installs it.
function(kel_resmgr_add_resource_dll target)
  cmake_parse_arguments(ARG "" "CULTURE;RC;NAME" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT TARGET ${target} OR NOT ARG_CULTURE OR NOT ARG_RC)
    message(FATAL_ERROR "kel_resmgr_add_resource_dll(${target}): an existing target, CULTURE and RC are required")
  endif()
  if(NOT ARG_CULTURE MATCHES "^[A-Za-z0-9_-]+$")
    message(FATAL_ERROR "kel_resmgr_add_resource_dll(${target}): '${ARG_CULTURE}' is not a culture name")
  endif()
  set(base ${ARG_NAME})
  if(NOT base)
    get_target_property(base ${target} OUTPUT_NAME)
    if(NOT base)
      set(base ${target})
    endif()
  endif()
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
      set(dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    else()
      get_target_property(dir ${target} BINARY_DIR)
    endif()
  endif()
  set(resTarget ${target}_Res_${ARG_CULTURE})
  string(MAKE_C_IDENTIFIER ${resTarget} resTarget)
  kel_resmgr_resource_library(${resTarget} RC ${ARG_RC} DIRECTORY ${dir}/${ARG_CULTURE} NAME ${base}Res.dll
    INCLUDE_DIRS ${ARG_INCLUDE_DIRS} DEPENDS ${ARG_DEPENDS})
  add_dependencies(${target} ${resTarget})
  set_property(TARGET ${target} APPEND PROPERTY KEL_RESMGR_RESOURCE_DLLS "${ARG_CULTURE}|${resTarget}")
endfunction()
