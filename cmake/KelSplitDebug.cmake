# Included by the install script with KEL_FILE (an installed binary),
# KEL_OBJCOPY and KEL_OBJDUMP: when the binary carries DWARF, the DWARF and
# the symbol table move to KEL_FILE.debug beside it and the binary keeps a
# gnu-debuglink to it (its name and checksum), so it ships small and a
# debugger still finds its symbols. A binary without debug information is left as it is.
if(NOT EXISTS "${KEL_FILE}")
  return()
endif()
execute_process(COMMAND "${KEL_OBJDUMP}" -h "${KEL_FILE}" OUTPUT_VARIABLE sections RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${KEL_OBJDUMP} cannot read ${KEL_FILE}")
endif()
if(NOT sections MATCHES "[ \t]\\.debug_info[ \t]")
  return()
endif()
set(debug "${KEL_FILE}.debug")
get_filename_component(dir "${KEL_FILE}" DIRECTORY)
get_filename_component(debugName "${debug}" NAME)
message(STATUS "Splitting: ${debug}")
execute_process(COMMAND "${KEL_OBJCOPY}" --only-keep-debug "${KEL_FILE}" "${debug}" RESULT_VARIABLE status)
# From the file's own folder: the link records the name it is given.
if(status EQUAL 0)
  execute_process(COMMAND "${KEL_OBJCOPY}" --strip-all "--add-gnu-debuglink=${debugName}" "${KEL_FILE}"
    WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${KEL_OBJCOPY} could not move the debug information of ${KEL_FILE} to ${debug}")
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${debug}")
