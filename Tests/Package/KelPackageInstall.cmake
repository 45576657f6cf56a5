# cmake -DKEL_BUILD_DIR=<build> -DKEL_STAGE=<dir> -DKEL_PREFIX=<dir> -DKEL_SOURCE_DIR=<repository>
#       -P KelPackageInstall.cmake
#
# Installs the build into KEL_STAGE (a path with spaces), then moves the
# installation to KEL_PREFIX: the package must find itself where it lies, and
# must need nothing of the repository it was built from.
file(REMOVE_RECURSE "${KEL_STAGE}" "${KEL_PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${KEL_BUILD_DIR}" --prefix "${KEL_STAGE}"
  OUTPUT_FILE "${KEL_STAGE}.log" ERROR_FILE "${KEL_STAGE}.log" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(READ "${KEL_STAGE}.log" log)
  message(FATAL_ERROR "install failed:\n${log}")
endif()
file(RENAME "${KEL_STAGE}" "${KEL_PREFIX}")
# Nothing of the old place, nor of the repository, may remain in the
# package's files.
file(GLOB_RECURSE files "${KEL_PREFIX}/lib/cmake/*.cmake" "${KEL_PREFIX}/lib/pkgconfig/*.pc"
     "${KEL_PREFIX}/share/KelResMgr/*")
foreach(file IN LISTS files)
  file(READ "${file}" text)
  foreach(place "${KEL_STAGE}" "${KEL_SOURCE_DIR}")
    string(FIND "${text}" "${place}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${file} names ${place}")
    endif()
  endforeach()
endforeach()
foreach(file share/KelResMgr/cmake/mingw-w64-x86_64.cmake share/KelResMgr/cmake/clang-mingw-w64-x86_64.cmake
             share/KelResMgr/scripts/wine share/KelResMgr/bin/kelrm share/KelResMgr/usage lib/pkgconfig/KelResMgr.pc
             lib/pkgconfig/KelResMgrC.pc lib/cmake/KelResMgr/KelResMgrCultures.cmake
             include/KelResMgr/KelResMgrVersion.h)
  if(NOT EXISTS "${KEL_PREFIX}/${file}")
    message(FATAL_ERROR "the package lacks ${file}")
  endif()
endforeach()
