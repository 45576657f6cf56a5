# The runtime DLLs a client module imports, copied beside it.
#
#   cmake -DKEL_FILE=<exe or dll> -DKEL_DEST=<folder> [-DKEL_DLLS=<dll|dll...>] -DKEL_SEARCH=<dir|dir...>
#         -DKEL_OBJDUMP=<objdump> -P KelResMgrDeployRuntime.cmake
#
# (or include()d by an install script with the same variables set). The
# package's own DLLs carry their runtime inside them, but a client's own
# module links the compiler's runtime as the compiler chooses (libstdc++,
# libgcc, winpthread as DLLs unless it is linked -static). Every DLL the module
# imports that lies in one of the toolchain's library folders is copied to
# KEL_DEST when it differs, and so is what those DLLs import in turn; system
# DLLs and the package's DLLs are found in none of those folders and are left
# alone. KEL_DLLS are copied too, wherever they lie (the DLLs of the
# libraries the module links: $<TARGET_RUNTIME_DLLS:...>), and what they
# import from the toolchain's folders.
cmake_policy(PUSH)
cmake_policy(VERSION 3.21)
string(REPLACE "|" ";" _kelSearch "${KEL_SEARCH}")
set(_kelQueue "${KEL_FILE}")
set(_kelSeen)
string(REPLACE "|" ";" _kelDlls "${KEL_DLLS}")
foreach(_kelDll IN LISTS _kelDlls)
  get_filename_component(_kelName "${_kelDll}" NAME)
  string(TOLOWER "${_kelName}" _kelKey)
  if(_kelKey IN_LIST _kelSeen)
    continue()
  endif()
  list(APPEND _kelSeen ${_kelKey})
  get_filename_component(_kelFrom "${_kelDll}" DIRECTORY)
  get_filename_component(_kelFrom "${_kelFrom}" REALPATH)
  get_filename_component(_kelTo "${KEL_DEST}" REALPATH)
  if(NOT _kelFrom STREQUAL _kelTo)
    file(COPY_FILE "${_kelDll}" "${KEL_DEST}/${_kelName}" ONLY_IF_DIFFERENT)
  endif()
  if(DEFINED CMAKE_INSTALL_PREFIX)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${KEL_DEST}/${_kelName}")
  endif()
  list(APPEND _kelQueue "${_kelDll}")
endforeach()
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
