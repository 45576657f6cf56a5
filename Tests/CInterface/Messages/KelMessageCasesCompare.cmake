# cmake -DKEL_EMULATOR=<wine> -DKEL_RUN=<exe> -DKEL_JUDGE=<host exe> -P KelMessageCasesCompare.cmake
#
# The library's texts of the message table against ICU's, line by line (diff
# shows those that differ). Output goes through files: Wine's server must not
# inherit a pipe of ours.
get_filename_component(dir "${KEL_RUN}" DIRECTORY)
set(ours "${dir}/KelMessageCases.ours.txt")
set(icu "${dir}/KelMessageCases.icu.txt")
execute_process(COMMAND ${KEL_EMULATOR} "${KEL_RUN}" WORKING_DIRECTORY "${dir}" INPUT_FILE /dev/null
  OUTPUT_FILE "${ours}" ERROR_FILE "${ours}.err" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${KEL_RUN} exited with ${status}")
endif()
execute_process(COMMAND "${KEL_JUDGE}" OUTPUT_FILE "${icu}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${KEL_JUDGE} exited with ${status}")
endif()
file(READ "${ours}" text)
string(REPLACE "\r\n" "\n" text "${text}")
file(WRITE "${ours}" "${text}")
execute_process(COMMAND diff -U0 "${icu}" "${ours}" OUTPUT_VARIABLE differ RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  string(SUBSTRING "${differ}" 0 6000 differ)
  message(FATAL_ERROR "The library's texts (+) differ from ICU's (-):\n${differ}")
endif()
