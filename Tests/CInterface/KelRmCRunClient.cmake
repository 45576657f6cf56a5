# cmake -DKEL_EMULATOR=<wine> -DKEL_EXE=<exe> -DKEL_EXPECT_FILE=<file> -P KelRmCRunClient.cmake
#
# Runs a client and compares what it prints, line ends aside, with the file.
# Output goes through files: Wine's server must not inherit a pipe of ours.
get_filename_component(dir "${KEL_EXE}" DIRECTORY)
get_filename_component(name "${KEL_EXE}" NAME_WE)
set(log "${dir}/${name}.run.log")
execute_process(COMMAND ${KEL_EMULATOR} "${KEL_EXE}" WORKING_DIRECTORY "${dir}" INPUT_FILE /dev/null
  OUTPUT_FILE "${log}" ERROR_FILE "${log}.err" RESULT_VARIABLE status)
file(READ "${log}" out)
string(REPLACE "\r\n" "\n" out "${out}")
file(READ "${KEL_EXPECT_FILE}" expect)
string(STRIP "${out}" out)
string(STRIP "${expect}" expect)
if(NOT status EQUAL 0 OR NOT out STREQUAL expect)
  file(READ "${log}.err" err)
  message(FATAL_ERROR "${KEL_EXE} exited with ${status} and printed\n${out}\n${err}\ninstead of\n${expect}")
endif()
