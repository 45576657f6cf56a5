# cmake -DKEL_PREFIX=<package> -DKEL_WINDRES=<windres> -DKEL_OBJDUMP=<objdump> -DKEL_VERSION=<x.y.z>
#       -DKEL_CULTURES=<c;...> -P KelPackageBinaries.cmake
#
# Reads every installed binary as a support engineer's tools would: the
# version resource (windres -i) names the package version, the product and
# the file itself, in the file's language; the code binaries carry no DWARF
# of their own but a gnu-debuglink to the .debug file beside them, which has it.
string(REPLACE "." ", " fileVersion "${KEL_VERSION}")
set(langs en-US=0409 de-DE=0407)
set(binaries bin/KelFramework.dll bin/KelSystemTools.dll bin/KelResMgr.dll bin/kelrm.exe)
set(files ${binaries})
foreach(culture IN LISTS KEL_CULTURES)
  list(APPEND files bin/${culture}/KelResMgrRes.dll)
endforeach()

function(read what)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what}: ${ARGN} failed: ${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(problems)
foreach(file IN LISTS files)
  set(path "${KEL_PREFIX}/${file}")
  get_filename_component(name "${file}" NAME)
  read(${file} ${KEL_WINDRES} -i "${path}" -O rc)
  set(language 0409)
  foreach(entry IN LISTS langs)
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 culture)
    if(file MATCHES "/${culture}/")
      list(GET entry 1 language)
    endif()
  endforeach()
  foreach(expected "FILEVERSION ${fileVersion}, 0" "PRODUCTVERSION ${fileVersion}, 0"
                   "VALUE \"ProductName\", \"KelResMgr\"" "VALUE \"ProductVersion\", \"${KEL_VERSION}\""
                   "VALUE \"FileVersion\", \"${KEL_VERSION}.0\"" "VALUE \"OriginalFilename\", \"${name}\""
                   "BLOCK \"${language}04B0\"")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND problems "${file}: no ${expected} in its version resource")
    endif()
  endforeach()
endforeach()

foreach(file IN LISTS binaries)
  set(path "${KEL_PREFIX}/${file}")
  read(${file} ${KEL_OBJDUMP} -h "${path}")
  if(out MATCHES "\\.debug_info")
    list(APPEND problems "${file} still carries its debug information")
  endif()
  if(NOT out MATCHES "\\.gnu_debuglink")
    list(APPEND problems "${file} has no gnu-debuglink")
  endif()
  read(${file} ${KEL_OBJDUMP} -s -j .gnu_debuglink "${path}")
  get_filename_component(name "${file}" NAME)
  # The link's name as objdump dumps it: the first bytes, in its text column.
  string(SUBSTRING "${name}.debug" 0 8 head)
  if(NOT out MATCHES "${head}")
    list(APPEND problems "${file}: the gnu-debuglink does not name ${name}.debug:\n${out}")
  endif()
  if(NOT EXISTS "${path}.debug")
    list(APPEND problems "${file}: no ${file}.debug beside it")
  else()
    read(${file}.debug ${KEL_OBJDUMP} -h "${path}.debug")
    if(NOT out MATCHES "\\.debug_info")
      list(APPEND problems "${file}.debug has no debug information")
    endif()
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n" problems)
  message(FATAL_ERROR "${problems}")
endif()
