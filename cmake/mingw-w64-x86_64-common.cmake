# What both toolchain files share: 64-bit Windows, the mingw-w64 headers and
# libraries under /usr/x86_64-w64-mingw32, and Wine to run what is built.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KEL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_RC_COMPILER  ${KEL_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP      ${KEL_MINGW_PREFIX}-objdump CACHE FILEPATH "objdump for PE images")

set(CMAKE_FIND_ROOT_PATH /usr/${KEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

find_program(KEL_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/bin NO_DEFAULT_PATH)
if(NOT KEL_WINE64)
  find_program(KEL_WINE64 NAMES wine64 wine)
endif()
if(KEL_WINE64)
  # Through scripts/wine, which turns off address-space randomisation: with it
  # Wine fails to start now and then, and a suite of a few hundred processes
  # fails at random.
  get_filename_component(KEL_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KEL_WINE_RUN})
endif()
