# Cross-build for 64-bit Windows with clang and lld, against the same
# mingw-w64 headers and libraries as the GNU toolchain and the libstdc++ of
# its posix-thread g++, running the produced executables under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-common.cmake)

find_program(KEL_CLANG NAMES clang-14 clang REQUIRED)
find_program(KEL_CLANGXX NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_C_COMPILER   ${KEL_CLANG})
set(CMAKE_CXX_COMPILER ${KEL_CLANGXX})
set(CMAKE_C_COMPILER_TARGET   x86_64-w64-windows-gnu)
set(CMAKE_CXX_COMPILER_TARGET x86_64-w64-windows-gnu)

# clang looks for the GNU toolchain's C++ library by a plain version folder;
# Debian's is named after its thread model (12-posix), so it is given here.
file(GLOB KEL_MINGW_GCC_DIRS LIST_DIRECTORIES true /usr/lib/gcc/${KEL_MINGW_PREFIX}/*-posix)
list(SORT KEL_MINGW_GCC_DIRS COMPARE NATURAL ORDER DESCENDING)
list(GET KEL_MINGW_GCC_DIRS 0 KEL_MINGW_GCC_DIR)
if(NOT IS_DIRECTORY "${KEL_MINGW_GCC_DIR}/include/c++")
  message(FATAL_ERROR "No libstdc++ of the posix-thread mingw-w64 g++ under /usr/lib/gcc/${KEL_MINGW_PREFIX} "
                      "(scripts/setup installs g++-mingw-w64-x86-64-posix)")
endif()
set(KEL_STDLIB_FLAGS "-stdlib++-isystem ${KEL_MINGW_GCC_DIR}/include/c++"
                     "-stdlib++-isystem ${KEL_MINGW_GCC_DIR}/include/c++/${KEL_MINGW_PREFIX}"
                     "-stdlib++-isystem ${KEL_MINGW_GCC_DIR}/include/c++/backward")
list(JOIN KEL_STDLIB_FLAGS " " KEL_STDLIB_FLAGS)
set(CMAKE_CXX_FLAGS_INIT "${KEL_STDLIB_FLAGS}")
# libstdc++ of the posix thread model calls winpthread. For this target all
# that -pthread does is add -lpthread to a link, so that is what is given, to
# the links only: a -pthread in the compile flags would reach every link,
# resource-only DLLs linked -nostdlib too, where clang warns that it is
# unused (an error under a client's -Werror). lld takes libraries in any order.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -L${KEL_MINGW_GCC_DIR} -lpthread")
endforeach()
