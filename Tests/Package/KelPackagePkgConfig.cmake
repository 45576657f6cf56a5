# cmake -DKEL_PREFIX=<package> -DKEL_CXX=<compiler> -DKEL_CC=<C compiler> [-DKEL_CXX_TARGET=<triple>]
#       [-DKEL_CXX_FLAGS=<flags>] [-DKEL_C_FLAGS=<flags>] [-DKEL_LINK_FLAGS=<flags>] -DKEL_OBJDUMP=<objdump>
#       -DKEL_RUNTIME_DIRS=<dir;...> -DKEL_SOURCE=<dir with main.cpp and main.c> -DKEL_WORK=<dir>
#       -P KelPackagePkgConfig.cmake
#
# The way without CMake: the README's compiler command lines, run by the
# shell as written there (`eval "... $(pkg-config --cflags --libs KelResMgr) ..."`,
# which keeps a prefix with spaces, escaped by pkg-config, in one word), with
# the toolchain's own flags beside them as the build's compilers take them:
# a C++ client with KelResMgr and a C client with KelResMgrC. The package's
# DLLs are copied beside the exes, their runtime DLLs by the package's deploy
# script, and both run.
file(REMOVE_RECURSE "${KEL_WORK}")
file(MAKE_DIRECTORY "${KEL_WORK}")
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${KEL_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_LIBDIR} "${KEL_PREFIX}/lib/pkgconfig")
set(target)
if(KEL_CXX_TARGET)
  set(target --target=${KEL_CXX_TARGET})
endif()
set(ENV{CXX} "${KEL_CXX} ${target} ${KEL_CXX_FLAGS} ${KEL_LINK_FLAGS}")
set(ENV{CC} "${KEL_CC} ${target} ${KEL_C_FLAGS} ${KEL_LINK_FLAGS}")
file(COPY "${KEL_SOURCE}/main.cpp" "${KEL_SOURCE}/main.c" DESTINATION "${KEL_WORK}")
file(WRITE "${KEL_WORK}/build.sh" "set -e
eval \"$CXX main.cpp $(${PKG_CONFIG} --cflags --libs KelResMgr) -o client.exe\"
eval \"$CC main.c $(${PKG_CONFIG} --cflags --libs KelResMgrC) -o cclient.exe\"
")
execute_process(COMMAND sh build.sh WORKING_DIRECTORY "${KEL_WORK}" OUTPUT_VARIABLE out ERROR_VARIABLE err
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs KelResMgr KelResMgrC OUTPUT_VARIABLE flags)
  message(FATAL_ERROR "the compiler with the flags of pkg-config (${flags}) failed:\n${out}${err}")
endif()
file(GLOB dlls "${KEL_PREFIX}/bin/*.dll")
file(COPY ${dlls} DESTINATION "${KEL_WORK}")
list(JOIN KEL_RUNTIME_DIRS "|" search)
file(STRINGS "${KEL_PREFIX}/include/KelResMgr/KelResMgrVersion.h" versionLine REGEX "define KELRESMGR_VERSION_STRING")
string(REGEX MATCH "\"[0-9.]+\"" version "${versionLine}")
string(REPLACE "\"" "" version "${version}")
foreach(run "client.exe|${version}: report.final" "cclient.exe|${version}: de-DE")
  string(REPLACE "|" ";" run "${run}")
  list(GET run 0 exe)
  list(GET run 1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DKEL_FILE=${KEL_WORK}/${exe}" "-DKEL_DEST=${KEL_WORK}"
    "-DKEL_SEARCH=${search}" "-DKEL_OBJDUMP=${KEL_OBJDUMP}"
    -P "${KEL_PREFIX}/lib/cmake/KelResMgr/KelResMgrDeployRuntime.cmake" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the runtime DLLs of ${exe} could not be copied")
  endif()
  execute_process(COMMAND "${KEL_PREFIX}/share/KelResMgr/scripts/wine" "${KEL_WORK}/${exe}" WORKING_DIRECTORY "${KEL_WORK}"
    INPUT_FILE /dev/null OUTPUT_FILE "${KEL_WORK}/run.log" ERROR_FILE "${KEL_WORK}/run.err" RESULT_VARIABLE status)
  file(READ "${KEL_WORK}/run.log" out)
  string(STRIP "${out}" out)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${expected}")
    file(READ "${KEL_WORK}/run.err" err)
    message(FATAL_ERROR "${exe} exited with ${status} and printed\n${out}\n${err}\ninstead of\n${expected}")
  endif()
endforeach()
