# cmake -DKEL_PREFIX=<release package> -DKEL_SIDE_BY_SIDE=<dir> -DKEL_SOURCE_DIR=<repository>
#       -DKEL_DEBUG_BUILD=<dir> -DKEL_GENERATOR=<g> -DKEL_MAKE_PROGRAM=<p> -DKEL_TOOLCHAIN=<file>
#       -DKEL_GTEST_SOURCE_DIR=<dir> -P KelPackageDebug.cmake
#
# A copy of the release package with a Debug build of the library (no tests,
# no benchmarks) installed into it: both configurations' binaries, import
# libraries, targets files, pkg-config files and kelrm launchers must be
# there side by side, each configuration's targets naming its own files.
file(REMOVE_RECURSE "${KEL_SIDE_BY_SIDE}")
file(COPY "${KEL_PREFIX}/" DESTINATION "${KEL_SIDE_BY_SIDE}")

function(step what)
  execute_process(COMMAND ${ARGN} INPUT_FILE /dev/null OUTPUT_FILE "${KEL_DEBUG_BUILD}.${what}.log"
    ERROR_FILE "${KEL_DEBUG_BUILD}.${what}.log" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(READ "${KEL_DEBUG_BUILD}.${what}.log" log)
    message(FATAL_ERROR "${what} failed:\n${log}")
  endif()
endfunction()
# Configured afresh only when the cache is missing: the build is reused
# between runs, as any build folder would be.
if(NOT EXISTS "${KEL_DEBUG_BUILD}/CMakeCache.txt")
  step(configure ${CMAKE_COMMAND} -S "${KEL_SOURCE_DIR}" -B "${KEL_DEBUG_BUILD}" -G "${KEL_GENERATOR}"
       "-DCMAKE_MAKE_PROGRAM=${KEL_MAKE_PROGRAM}" "-DCMAKE_TOOLCHAIN_FILE=${KEL_TOOLCHAIN}" -DCMAKE_BUILD_TYPE=Debug
       -DKEL_BUILD_TESTS=OFF -DKEL_BUILD_BENCH=OFF "-DKEL_GTEST_SOURCE_DIR=${KEL_GTEST_SOURCE_DIR}")
endif()
step(build ${CMAKE_COMMAND} --build "${KEL_DEBUG_BUILD}")
step(install ${CMAKE_COMMAND} --install "${KEL_DEBUG_BUILD}" --prefix "${KEL_SIDE_BY_SIDE}")

set(problems)
foreach(file bin/KelResMgr.dll bin/KelResMgrd.dll bin/KelFrameworkd.dll bin/KelSystemToolsd.dll bin/kelrmd.exe
             bin/KelResMgrd.dll.debug lib/libKelResMgr.dll.a lib/libKelResMgrd.dll.a lib/libKelSystemToolsd.dll.a
             lib/libKelFrameworkd.dll.a lib/pkgconfig/KelResMgr.pc lib/pkgconfig/KelResMgrd.pc
             share/KelResMgr/bin/kelrm share/KelResMgr/bin/kelrmd lib/cmake/KelResMgr/KelResMgrTargets-debug.cmake)
  if(NOT EXISTS "${KEL_SIDE_BY_SIDE}/${file}")
    list(APPEND problems "no ${file}")
  endif()
endforeach()
file(READ "${KEL_SIDE_BY_SIDE}/lib/cmake/KelResMgr/KelResMgrTargets-debug.cmake" debugTargets)
if(NOT debugTargets MATCHES "libKelResMgrd\\.dll\\.a" OR NOT debugTargets MATCHES "KelResMgrd\\.dll")
  list(APPEND problems "KelResMgrTargets-debug.cmake does not name the Debug files")
endif()
file(READ "${KEL_SIDE_BY_SIDE}/lib/pkgconfig/KelResMgrd.pc" pc)
if(NOT pc MATCHES "-lKelResMgrd ")
  list(APPEND problems "KelResMgrd.pc does not link the Debug library:\n${pc}")
endif()
if(problems)
  list(JOIN problems "\n" problems)
  message(FATAL_ERROR "${problems}")
endif()
