# The runtime DLLs a client module imports, copied beside it.
#
#   cmake -DKEL_FILE=<exe or dll> -DKEL_DEST=<folder> -DKEL_SEARCH=<dir|dir...> -DKEL_OBJDUMP=<objdump>
#         -P KelResMgrDeployRuntime.cmake
#
# (or include()d by an install script with the same variables set). The
# package's own DLLs carry their runtime inside them, but a client's own
# module links the compiler's runtime as the compiler chooses (libstdc++,
# libgcc, winpthread as DLLs unless it is linked -static). Every DLL the module
# imports that lies in one of the toolchain's library folders is copied to
# KEL_DEST when it differs, and so is what those DLLs import in turn; system
# DLLs and the package's DLLs are found in none of those folders and are left
# alone.
cmake_policy(PUSH)
cmake_policy(VERSION 3.21)
string(REPLACE "|" ";" _kelSearch "${KEL_SEARCH}")
set(_kelQueue "${KEL_FILE}")
set(_kelSeen)
while(_kelQueue)
  list(POP_FRONT _kelQueue _kelModule)
  execute_process(COMMAND "${KEL_OBJDUMP}" -p "${_kelModule}" OUTPUT_VARIABLE _kelDump RESULT_VARIABLE _kelStatus)
  if(NOT _kelStatus EQUAL 0)
    message(FATAL_ERROR "${KEL_OBJDUMP} cannot read ${_kelModule}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" _kelNames "${_kelDump}")
  foreach(_kelName IN LISTS _kelNames)
    string(REGEX REPLACE "^DLL Name: " "" _kelName "${_kelName}")
    string(STRIP "${_kelName}" _kelName)
    string(TOLOWER "${_kelName}" _kelKey)
    if(_kelKey IN_LIST _kelSeen)
      continue()
    endif()
    list(APPEND _kelSeen ${_kelKey})
    foreach(_kelDir IN LISTS _kelSearch)
      if(EXISTS "${_kelDir}/${_kelName}")
        file(COPY_FILE "${_kelDir}/${_kelName}" "${KEL_DEST}/${_kelName}" ONLY_IF_DIFFERENT)
        if(DEFINED CMAKE_INSTALL_PREFIX)
          list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${KEL_DEST}/${_kelName}")
        endif()
        list(APPEND _kelQueue "${_kelDir}/${_kelName}")
        break()
      endif()
    endforeach()
  endforeach()
endwhile()
cmake_policy(POP)
