# cmake [-DKEL_EMULATOR=<a|b>] -DKEL_TOOL=<exe> -DKEL_ARGS=<a|b|...> -P KelResMgrRunTool.cmake
#
# Runs a tool of the package (through the emulator when one is given; the
# package's kelrm launcher brings Wine itself) as a build step and fails the
# step when the tool exits non-zero, with its output.
# The output goes through files, not pipes: a Wine that starts its server
# here would hand the server our pipes, and the build would wait on them.
string(REPLACE "|" ";" emulator "${KEL_EMULATOR}")
string(REPLACE "|" ";" args "${KEL_ARGS}")
string(RANDOM LENGTH 8 tag)
set(out ${CMAKE_CURRENT_BINARY_DIR}/kelrm-${tag}.out)
set(err ${CMAKE_CURRENT_BINARY_DIR}/kelrm-${tag}.err)
set(input)
if(CMAKE_HOST_UNIX)
  set(input INPUT_FILE /dev/null)
endif()
execute_process(COMMAND ${emulator} ${KEL_TOOL} ${args}
  ${input} OUTPUT_FILE ${out} ERROR_FILE ${err} RESULT_VARIABLE status)
file(READ ${out} text)
file(READ ${err} errors)
file(REMOVE ${out} ${err})
if(NOT status EQUAL 0)
  # The report as kelrm wrote it (its tables keep their columns), then the verdict.
  message(NOTICE "${text}${errors}")
  list(GET args 0 command)
  message(FATAL_ERROR "kelrm ${command}: exit ${status} (see the report above)")
endif()
