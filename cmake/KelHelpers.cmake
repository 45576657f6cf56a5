# Options shared by every module of the build.
function(kel_module_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${KEL_WARNINGS_AS_ERRORS}>:-Werror>)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  # Own copies of libstdc++/libgcc/winpthread in every module: no runtime DLLs to ship.
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
endfunction()
