# cmake -DKEL_PREFIX=<package> -DKEL_TOOLCHAIN_NAME=<file name> -DKEL_GENERATOR=<g> -DKEL_MAKE_PROGRAM=<p>
#       -DKEL_SOURCE=<Mistakes folder> -DKEL_WORK=<dir> -P KelPackageMistakes.cmake
#
# The Mistakes client configured once as it stands (it must configure), then
# once per mistake in the same build folder (the compiler checks are done by
# then): each must stop the configuration with a message that names it.
set(cases
  "none|-"
  "underscore|'de_DE' is not a culture name [(]culture names are written with hyphens: de-DE[)]"
  "language name|the platform knows no culture 'german'.*LANGUAGE <id>"
  "rc and translation|kel_resmgr_add_translation[(]app[)]: app has a DE-de resource DLL already, from en-US.rc"
  "pseudo-locale twice|kel_resmgr_add_pseudo_locale[(]app[)]: app has a qps-ploc resource DLL already, from a pseudo-locale"
  "deploy twice|kel_resmgr_deploy[(]app[)] is called twice"
  "unknown keyword|kel_resmgr_check_coverage[(]app[)]: unknown arguments: ALOW_INCOMPLETE fr-FR"
  "keyword among values|kel_resmgr_check_coverage[(]app[)]: unknown argument UNTRANSLATD among the values of ALLOW_INCOMPLETE"
  "translation into another language|kel_resmgr_add_translation[(]app[)]: .*fr-FR.po is a translation into fr_FR [(]its Language header[)], not it-IT"
  "culture to allow|ALLOW_INCOMPLETE: 'fr_FR' is not a culture name [(]culture names are written with hyphens: fr-FR[)]"
  "keyword without value|kel_resmgr_install[(]app[)]: no value given for DESTINATION"
  "not utf-8|latin1.rc is not UTF-8 and names no code page"
  "unknown component|no component Cpp [(]the package's are KelResMgr, C and kelrm[)]")
file(REMOVE_RECURSE "${KEL_WORK}")
set(problems)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case -1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${KEL_SOURCE}" -B "${KEL_WORK}" -G "${KEL_GENERATOR}"
      "-DCMAKE_MAKE_PROGRAM=${KEL_MAKE_PROGRAM}"
      "-DCMAKE_TOOLCHAIN_FILE=${KEL_PREFIX}/share/KelResMgr/cmake/${KEL_TOOLCHAIN_NAME}"
      "-DCMAKE_PREFIX_PATH=${KEL_PREFIX}" "-DKEL_CASE=${name}"
    INPUT_FILE /dev/null OUTPUT_FILE "${KEL_WORK}.log" ERROR_FILE "${KEL_WORK}.err" RESULT_VARIABLE status)
  file(READ "${KEL_WORK}.log" out)
  file(READ "${KEL_WORK}.err" err)
  # CMake folds long messages over several lines.
  string(REGEX REPLACE "\n +" " " output "${out}${err}")
  if(name STREQUAL "none")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "the Mistakes client does not configure as it stands:\n${output}")
    endif()
  elseif(status EQUAL 0)
    list(APPEND problems "${name}: configured without an error")
  elseif(NOT output MATCHES "${expected}")
    list(APPEND problems "${name}: no '${expected}' in\n${output}")
  endif()
endforeach()
if(problems)
  list(JOIN problems "\n\n" problems)
  message(FATAL_ERROR "${problems}")
endif()
