# Options shared by every module of the build.
function(kel_module_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${KEL_WARNINGS_AS_ERRORS}>:-Werror>)
  # clang checks the lock annotations (GUARDED_BY and friends); under g++
  # they expand to nothing.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wthread-safety>)
  endif()
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  # Own copies of libstdc++/libgcc/winpthread in every module: no runtime DLLs to ship.
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
endfunction()
