# cmake -DKEL_PREFIX=<package> -DKEL_TOOLCHAIN_NAME=<file name> -DKEL_GENERATOR=<g> -DKEL_MAKE_PROGRAM=<p>
#       -DKEL_BUILD_TYPE=<t> -DKEL_CLIENT_BUILD=<dir>
#       (-DKEL_CLIENT_SOURCE=<dir> | -DKEL_README=<README.md>) [-DKEL_CLIENT_ARGS=<a;b>]
#       [-DKEL_CLIENT_GENERATOR=<g> -DKEL_BUILD_CONFIGS=<config;...>] [-DKEL_OWN_WINEPREFIX=ON]
#       [-DKEL_RUN=<exe;...> [-DKEL_EXPECT=<text> | -DKEL_EXPECT_FILE=<file>]]
#       [-DKEL_EXPECT_BUILD_OUTPUT=<regex;...>]
#       [-DKEL_EXPECT_BUILD_FAILURE=<regex> [-DKEL_UNEXPECTED_OUTPUT=<regex>]]
#       [-DKEL_BUILD_TARGETS=<t;...>] [-DKEL_INSTALL_RUN=<exe below the client's install prefix>]
#       [-DKEL_INSTALL_CONFIG=<config>] [-DKEL_EXPECT_FILES=<path;... below the client's install prefix>]
#       [-DKEL_ABSENT_FILES=<path;... below the client's install prefix>]
#       [-DKEL_EXPECT_COUNTS=<file below the client's build folder>|<translated>|<fuzzy>|<untranslated>;...]
#       -P KelPackageClient.cmake
#
# Configures and builds a client of the installed package in a fresh folder,
# with the toolchain file the package installed (share/KelResMgr/cmake), then
# runs each KEL_RUN from its build folder through the package's Wine runner and
# compares what it prints with KEL_EXPECT (for the README's client: the output
# block of the README). KEL_CLIENT_GENERATOR (a multi-configuration one) and
# KEL_BUILD_CONFIGS build each configuration in turn. The build's output must
# match each KEL_EXPECT_BUILD_OUTPUT. With KEL_EXPECT_BUILD_FAILURE the build
# must fail with output matching it (and not matching KEL_UNEXPECTED_OUTPUT).
# KEL_BUILD_TARGETS are built after the default build. With KEL_INSTALL_RUN
# the client is installed (cmake --install, in KEL_INSTALL_CONFIG),
# KEL_EXPECT_FILES must be there and KEL_ABSENT_FILES not, and that exe is run
# from the installation too. Each file of KEL_EXPECT_COUNTS (a PO or XLIFF
# file the build wrote) must hold that many translated, fuzzy and
# untranslated entries, as translate-toolkit's pocount counts them. The
# helpers' build steps run kelrm in this
# suite's Wine prefix, or, with KEL_OWN_WINEPREFIX, in the one the package
# makes by default in the client's build folder.
# Output goes through files: Wine's server must not inherit a pipe of ours.
set(KEL_TOOLCHAIN "${KEL_PREFIX}/share/KelResMgr/cmake/${KEL_TOOLCHAIN_NAME}")
set(KEL_EMULATOR "${KEL_PREFIX}/share/KelResMgr/scripts/wine")
if(KEL_EXPECT_FILE)
  file(READ "${KEL_EXPECT_FILE}" KEL_EXPECT)
endif()
file(REMOVE_RECURSE "${KEL_CLIENT_BUILD}")
file(MAKE_DIRECTORY "${KEL_CLIENT_BUILD}")

# The README's client: the section's first cmake block is CMakeLists.txt, its
# first cpp block main.cpp, and the text block after "It prints" the output.
if(KEL_README)
  file(READ "${KEL_README}" readme)
  string(FIND "${readme}" "## Client of the installed package" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md has no section 'Client of the installed package'")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 section)
  set(KEL_CLIENT_SOURCE "${KEL_CLIENT_BUILD}/source")
  foreach(kind cmake cpp text)
    string(REGEX MATCH "```${kind}\n([^`]*)```" block "${section}")
    if(NOT block)
      message(FATAL_ERROR "README.md: no ${kind} block in 'Client of the installed package'")
    endif()
    set(${kind} "${CMAKE_MATCH_1}")
  endforeach()
  file(WRITE "${KEL_CLIENT_SOURCE}/CMakeLists.txt" "${cmake}")
  file(WRITE "${KEL_CLIENT_SOURCE}/main.cpp" "${cpp}")
  set(KEL_EXPECT "${text}")
endif()

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${KEL_CLIENT_BUILD}" INPUT_FILE /dev/null
    OUTPUT_FILE "${KEL_CLIENT_BUILD}/${what}.log" ERROR_FILE "${KEL_CLIENT_BUILD}/${what}.err"
    RESULT_VARIABLE status)
  file(READ "${KEL_CLIENT_BUILD}/${what}.log" out)
  file(READ "${KEL_CLIENT_BUILD}/${what}.err" err)
  set(status "${status}" PARENT_SCOPE)
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

set(generator "${KEL_GENERATOR}")
if(KEL_CLIENT_GENERATOR)
  set(generator "${KEL_CLIENT_GENERATOR}")
endif()
set(wine "-DKEL_RESMGR_WINEPREFIX=$ENV{WINEPREFIX}")
if(KEL_OWN_WINEPREFIX)
  set(wine)
endif()
run(configure ${CMAKE_COMMAND} -S "${KEL_CLIENT_SOURCE}" -B "${KEL_CLIENT_BUILD}/build" -G "${generator}"
    "-DCMAKE_MAKE_PROGRAM=${KEL_MAKE_PROGRAM}" "-DCMAKE_TOOLCHAIN_FILE=${KEL_TOOLCHAIN}"
    "-DCMAKE_PREFIX_PATH=${KEL_PREFIX}" "-DCMAKE_BUILD_TYPE=${KEL_BUILD_TYPE}" ${wine} ${KEL_CLIENT_ARGS})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${output}")
endif()
if(KEL_BUILD_CONFIGS)
  set(buildOutput)
  foreach(config IN LISTS KEL_BUILD_CONFIGS)
    run(build-${config} ${CMAKE_COMMAND} --build "${KEL_CLIENT_BUILD}/build" --config ${config})
    string(APPEND buildOutput "${output}")
    if(NOT status EQUAL 0)
      break()
    endif()
  endforeach()
  set(output "${buildOutput}")
else()
  run(build ${CMAKE_COMMAND} --build "${KEL_CLIENT_BUILD}/build")
endif()
if(KEL_EXPECT_BUILD_FAILURE)
  if(status EQUAL 0)
    message(FATAL_ERROR "the build succeeded; it should have failed with '${KEL_EXPECT_BUILD_FAILURE}':\n${output}")
  endif()
  if(NOT output MATCHES "${KEL_EXPECT_BUILD_FAILURE}")
    message(FATAL_ERROR "the build failed without '${KEL_EXPECT_BUILD_FAILURE}':\n${output}")
  endif()
  if(KEL_UNEXPECTED_OUTPUT AND output MATCHES "${KEL_UNEXPECTED_OUTPUT}")
    message(FATAL_ERROR "the build's output has '${KEL_UNEXPECTED_OUTPUT}':\n${output}")
  endif()
  return()
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "build failed:\n${output}")
endif()
foreach(expected IN LISTS KEL_EXPECT_BUILD_OUTPUT)
  if(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "the build's output lacks '${expected}':\n${output}")
  endif()
endforeach()
if(KEL_OWN_WINEPREFIX AND NOT IS_DIRECTORY "${KEL_CLIENT_BUILD}/build/wineprefix/drive_c")
  message(FATAL_ERROR "the build steps made no Wine prefix in the build folder")
endif()
foreach(target IN LISTS KEL_BUILD_TARGETS)
  run(build-${target} ${CMAKE_COMMAND} --build "${KEL_CLIENT_BUILD}/build" --target ${target})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "building ${target} failed:\n${output}")
  endif()
endforeach()

foreach(entry IN LISTS KEL_EXPECT_COUNTS)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 file)
  list(SUBLIST entry 1 3 expected)
  find_program(KEL_POCOUNT pocount REQUIRED)
  execute_process(COMMAND ${KEL_POCOUNT} --csv "${KEL_CLIENT_BUILD}/build/${file}" OUTPUT_VARIABLE counts
    RESULT_VARIABLE status)
  # Filename, Translated Messages, ..., Fuzzy Messages, ..., Untranslated Messages, ...
  string(REGEX MATCH "\n[^\n]*${file}, *([0-9]+), *[0-9]+, *[0-9]+, *([0-9]+), *[0-9]+, *([0-9]+)" row "${counts}")
  set(found "${CMAKE_MATCH_1};${CMAKE_MATCH_2};${CMAKE_MATCH_3}")
  if(NOT status EQUAL 0 OR NOT row OR NOT found STREQUAL "${expected}")
    file(READ "${KEL_CLIENT_BUILD}/build/${file}" text)
    message(FATAL_ERROR "${file}: translated, fuzzy, untranslated: '${found}', not '${expected}':\n${counts}\n${text}")
  endif()
endforeach()

set(runs)
foreach(exe IN LISTS KEL_RUN)
  # Where the client's CMakeLists.txt puts it: the build folder or its bin/.
  if(NOT EXISTS "${KEL_CLIENT_BUILD}/build/${exe}")
    set(exe "bin/${exe}")
  endif()
  list(APPEND runs "${KEL_CLIENT_BUILD}/build/${exe}")
endforeach()
if(KEL_INSTALL_RUN)
  set(config)
  if(KEL_INSTALL_CONFIG)
    set(config --config ${KEL_INSTALL_CONFIG})
  endif()
  run(install ${CMAKE_COMMAND} --install "${KEL_CLIENT_BUILD}/build" ${config}
      --prefix "${KEL_CLIENT_BUILD}/installed client")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "install failed:\n${output}")
  endif()
  list(APPEND runs "${KEL_CLIENT_BUILD}/installed client/${KEL_INSTALL_RUN}")
  foreach(file IN LISTS KEL_EXPECT_FILES)
    if(NOT EXISTS "${KEL_CLIENT_BUILD}/installed client/${file}")
      message(FATAL_ERROR "the installation lacks ${file}:\n${output}")
    endif()
  endforeach()
  foreach(file IN LISTS KEL_ABSENT_FILES)
    if(EXISTS "${KEL_CLIENT_BUILD}/installed client/${file}")
      message(FATAL_ERROR "the installation has ${file}:\n${output}")
    endif()
  endforeach()
endif()
foreach(exe IN LISTS runs)
  get_filename_component(exeDir "${exe}" DIRECTORY)
  execute_process(COMMAND ${KEL_EMULATOR} "${exe}" WORKING_DIRECTORY "${exeDir}" INPUT_FILE /dev/null
    OUTPUT_FILE "${KEL_CLIENT_BUILD}/run.log" ERROR_FILE "${KEL_CLIENT_BUILD}/run.err" RESULT_VARIABLE status)
  file(READ "${KEL_CLIENT_BUILD}/run.log" out)
  string(REPLACE "\r\n" "\n" out "${out}")
  if(NOT status EQUAL 0)
    file(READ "${KEL_CLIENT_BUILD}/run.err" err)
    message(FATAL_ERROR "${exe} exited with ${status}:\n${out}${err}")
  endif()
  string(STRIP "${out}" out)
  string(STRIP "${KEL_EXPECT}" expect)
  if(NOT out STREQUAL expect)
    message(FATAL_ERROR "${exe} printed\n${out}\ninstead of\n${expect}")
  endif()
endforeach()
