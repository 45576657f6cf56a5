# cmake -DKEL_PREFIX=<package> -DKEL_CXX=<compiler> [-DKEL_CXX_TARGET=<triple>] [-DKEL_CXX_FLAGS=<flags>]
#       [-DKEL_LINK_FLAGS=<flags>] -DKEL_OBJDUMP=<objdump> -DKEL_RUNTIME_DIRS=<dir;...>
#       -DKEL_SOURCE=<dir with main.cpp> -DKEL_WORK=<dir> -P KelPackagePkgConfig.cmake
#
# The way without CMake: one compiler command line with what
# `pkg-config --cflags --libs KelResMgr` prints (the toolchain's own flags
# beside it, as the build's compiler takes them), the package's DLLs copied
# beside the exe, its runtime DLLs by the package's deploy script, and a run.
file(REMOVE_RECURSE "${KEL_WORK}")
file(MAKE_DIRECTORY "${KEL_WORK}")
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${KEL_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_LIBDIR} "${KEL_PREFIX}/lib/pkgconfig")
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs KelResMgr OUTPUT_VARIABLE flags RESULT_VARIABLE status
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config: ${err}")
endif()
# pkg-config quotes nothing: a prefix with spaces comes back with them
# escaped by backslashes, as a shell would read them.
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(toolchain UNIX_COMMAND "${KEL_CXX_FLAGS} ${KEL_LINK_FLAGS}")
set(target)
if(KEL_CXX_TARGET)
  set(target --target=${KEL_CXX_TARGET})
endif()
set(exe "${KEL_WORK}/client.exe")
execute_process(COMMAND ${KEL_CXX} ${target} ${toolchain} "${KEL_SOURCE}/main.cpp" ${flags} -o "${exe}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${KEL_CXX} with the flags of pkg-config (${flags}) failed:\n${out}${err}")
endif()
file(GLOB dlls "${KEL_PREFIX}/bin/*.dll")
file(COPY ${dlls} DESTINATION "${KEL_WORK}")
list(JOIN KEL_RUNTIME_DIRS "|" search)
execute_process(COMMAND ${CMAKE_COMMAND} "-DKEL_FILE=${exe}" "-DKEL_DEST=${KEL_WORK}" "-DKEL_SEARCH=${search}"
  "-DKEL_OBJDUMP=${KEL_OBJDUMP}" -P "${KEL_PREFIX}/lib/cmake/KelResMgr/KelResMgrDeployRuntime.cmake"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the runtime DLLs could not be copied")
endif()
execute_process(COMMAND "${KEL_PREFIX}/share/KelResMgr/scripts/wine" "${exe}" WORKING_DIRECTORY "${KEL_WORK}"
  INPUT_FILE /dev/null OUTPUT_FILE "${KEL_WORK}/run.log" ERROR_FILE "${KEL_WORK}/run.err" RESULT_VARIABLE status)
file(READ "${KEL_WORK}/run.log" out)
string(STRIP "${out}" out)
file(STRINGS "${KEL_PREFIX}/include/KelResMgr/KelResMgrVersion.h" versionLine REGEX "define KELRESMGR_VERSION_STRING")
string(REGEX MATCH "\"[0-9.]+\"" version "${versionLine}")
string(REPLACE "\"" "" version "${version}")
if(NOT status EQUAL 0 OR NOT out STREQUAL "${version}: report.final")
  file(READ "${KEL_WORK}/run.err" err)
  message(FATAL_ERROR "client.exe exited with ${status} and printed\n${out}\n${err}")
endif()
