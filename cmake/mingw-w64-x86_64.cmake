# Cross-build for 64-bit Windows with the GNU toolchain (posix thread model),
# running the produced executables under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-common.cmake)

set(CMAKE_C_COMPILER   ${KEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KEL_MINGW_PREFIX}-g++-posix)
