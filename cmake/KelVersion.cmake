# The one version of the package (project(VERSION)), as KelResMgrVersion.h
# (macros, and the version of the loaded DLL) and as the version resource of
# every binary the package ships.
set(KEL_GENERATED_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated/include)
configure_file(${CMAKE_CURRENT_LIST_DIR}/KelResMgrVersion.h.in ${KEL_GENERATED_INCLUDE_DIR}/KelResMgrVersion.h @ONLY)

# kel_version_resource(<target> DESCRIPTION <text>)
#
# A VERSIONINFO for <target> (a DLL or an exe): the package version as file
# and product version, its file name, and the debug flag in Debug builds.
function(kel_version_resource target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(KEL_VI_NAME ${name})
  set(KEL_VI_FLAGS 0x0)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    get_target_property(postfix ${target} DEBUG_POSTFIX)
    if(postfix)
      string(APPEND name ${postfix})
    endif()
    set(KEL_VI_FLAGS 0x1)
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(KEL_VI_TYPE 0x1)
    set(KEL_VI_FILE ${name}.exe)
  else()
    set(KEL_VI_TYPE 0x2)
    set(KEL_VI_FILE ${name}.dll)
  endif()
  set(KEL_VI_DESCRIPTION "${ARG_DESCRIPTION}")
  set(rc ${CMAKE_BINARY_DIR}/generated/version/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/KelVersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  target_include_directories(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${KEL_GENERATED_INCLUDE_DIR}>)
endfunction()

# kel_package_binary(<target> DESCRIPTION <text>)
#
# What every binary the package installs gets: a d at the end of its Debug
# file and import library names, so that a Debug build installs beside a
# release one, and its version resource. Once per target.
function(kel_package_binary target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  get_target_property(done ${target} KEL_PACKAGE_BINARY)
  if(done)
    return()
  endif()
  set_target_properties(${target} PROPERTIES DEBUG_POSTFIX d KEL_PACKAGE_BINARY ON)
  kel_version_resource(${target} DESCRIPTION "${ARG_DESCRIPTION}")
endfunction()
