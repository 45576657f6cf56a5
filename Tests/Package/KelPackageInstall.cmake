# cmake -DKEL_BUILD_DIR=<build> -DKEL_STAGE=<dir> -DKEL_PREFIX=<dir> -P KelPackageInstall.cmake
#
# Installs the build into KEL_STAGE (a path with spaces), then moves the
# installation to KEL_PREFIX: the package must find itself where it lies.
file(REMOVE_RECURSE "${KEL_STAGE}" "${KEL_PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${KEL_BUILD_DIR}" --prefix "${KEL_STAGE}"
  OUTPUT_FILE "${KEL_STAGE}.log" ERROR_FILE "${KEL_STAGE}.log" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(READ "${KEL_STAGE}.log" log)
  message(FATAL_ERROR "install failed:\n${log}")
endif()
file(RENAME "${KEL_STAGE}" "${KEL_PREFIX}")
# Nothing of the old place may remain in the package's files.
file(GLOB_RECURSE files "${KEL_PREFIX}/lib/cmake/*.cmake")
foreach(file IN LISTS files)
  file(READ "${file}" text)
  string(FIND "${text}" "${KEL_STAGE}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${file} names the place it was installed to: ${KEL_STAGE}")
  endif()
endforeach()
