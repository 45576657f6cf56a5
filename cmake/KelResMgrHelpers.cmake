# The helpers of the installed KelResMgr package for a client module: the
# library (and the runtime DLLs the module's own link needs) beside the module
# in the build tree and in an install prefix, build steps that check the
# module's translations, and the translation loop (import, pseudo-locale,
# export) as part of the build. Included by KelResMgrConfig.cmake, after the
# imported targets.
include_guard(GLOBAL)

set(_KEL_RESMGR_HELPERS_DIR ${CMAKE_CURRENT_LIST_DIR})

# Where the helpers' build steps run kelrm under Wine (a Linux host): a prefix
# of this build's own, never the user's ~/.wine, made on the first step that
# needs it, with Wine's null graphics driver (no display is needed for the
# dialogs kelrm lays out).
if(NOT CMAKE_HOST_WIN32)
  set(KEL_RESMGR_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
      "The Wine prefix in which the KelResMgr helpers' build steps run kelrm")
endif()
option(KEL_RESMGR_INSTALL_PSEUDO_LOCALES "kel_resmgr_install installs the pseudo-locales' resource DLLs" ON)

# A build step running kelrm with <arg>... (through the package's launcher,
# which brings Wine on a Linux host), showing kelrm's report on the build's
# output, and failing with it when kelrm does. The arguments are joined with
# | for the runner script; HINT <text> is printed after a failure.
function(_kel_resmgr_kelrm_command out)
  cmake_parse_arguments(RUN "" "HINT" "" ${ARGN})
  list(JOIN RUN_UNPARSED_ARGUMENTS "|" args)
  set(command COMMAND ${CMAKE_COMMAND} "-DKEL_TOOL=$<TARGET_FILE:KelResMgr::kelrm>" "-DKEL_ARGS=${args}")
  if(KEL_RESMGR_WINEPREFIX)
    list(APPEND command "-DKEL_WINEPREFIX=${KEL_RESMGR_WINEPREFIX}" "-DKEL_WINE=${KelResMgr_WINE}")
  endif()
  if(RUN_HINT)
    list(APPEND command "-DKEL_HINT=${RUN_HINT}")
  endif()
  list(APPEND command -P ${_KEL_RESMGR_HELPERS_DIR}/KelResMgrRunTool.cmake)
  set(${out} ${command} PARENT_SCOPE)
endfunction()

# Stops the configuration on what cmake_parse_arguments(ARG ...) of <caller>
# left over: a keyword the helper does not take, or one given no value.
function(_kel_resmgr_check_arguments caller)
  if(ARG_UNPARSED_ARGUMENTS)
    list(JOIN ARG_UNPARSED_ARGUMENTS " " extra)
    message(FATAL_ERROR "${caller}: unknown arguments: ${extra}")
  endif()
  if(ARG_KEYWORDS_MISSING_VALUES)
    list(JOIN ARG_KEYWORDS_MISSING_VALUES ", " missing)
    message(FATAL_ERROR "${caller}: no value given for ${missing}")
  endif()
endfunction()

# Each culture of a module has one source of its resource DLL (an .rc, a
# translation or a pseudo-locale): a second one for the same culture (the
# culture folders compare without regard to case) stops the configuration.
function(_kel_resmgr_claim_culture caller target culture what)
  string(TOLOWER "${culture}" key)
  get_target_property(claimed ${target} KEL_RESMGR_CLAIMED_CULTURES)
  if(claimed)
    foreach(entry IN LISTS claimed)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 other)
      if(other STREQUAL key)
        list(GET entry 1 earlier)
        message(FATAL_ERROR "${caller}: ${target} has a ${culture} resource DLL already, ${earlier}; a culture's "
                            "DLL comes from one .rc, one translation or one pseudo-locale")
      endif()
    endforeach()
  endif()
  set_property(TARGET ${target} APPEND PROPERTY KEL_RESMGR_CLAIMED_CULTURES "${key}|${what}|${culture}")
endfunction()

# Once per target: a second call of <helper> for <target> stops the configuration.
function(_kel_resmgr_once helper target)
  get_target_property(done ${target} KEL_RESMGR_DONE_${helper})
  if(done)
    message(FATAL_ERROR "${helper}(${target}) is called twice; once per target is enough")
  endif()
  set_target_properties(${target} PROPERTIES KEL_RESMGR_DONE_${helper} ON)
endfunction()

# The folders where the client's compiler keeps its runtime DLLs (libstdc++,
# libgcc, winpthread): the compiler's own library folders.
function(_kel_resmgr_runtime_search out)
  set(dirs ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES} ${CMAKE_C_IMPLICIT_LINK_DIRECTORIES})
  if(KEL_MINGW_GCC_DIR)
    list(APPEND dirs ${KEL_MINGW_GCC_DIR})
  endif()
  set(existing)
  foreach(dir IN LISTS dirs)
    if(IS_DIRECTORY "${dir}")
      list(APPEND existing "${dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES existing)
  list(JOIN existing "|" existing)
  set(${out} "${existing}" PARENT_SCOPE)
endfunction()

function(_kel_resmgr_objdump out)
  set(objdump ${CMAKE_OBJDUMP})
  if(NOT objdump)
    find_program(KEL_RESMGR_OBJDUMP NAMES x86_64-w64-mingw32-objdump llvm-objdump objdump)
    set(objdump ${KEL_RESMGR_OBJDUMP})
  endif()
  set(${out} "${objdump}" PARENT_SCOPE)
endfunction()

# The package's DLLs a client runs with: the library, its framework and
# support DLL, and the C interface (a few kilobytes beside a C++ client that
# does not use it, and what a C client needs without a step of its own).
function(_kel_resmgr_package_dlls out)
  set(dlls KelResMgr KelFramework KelSystemTools)
  if(TARGET KelResMgr::C)
    list(APPEND dlls C)
  endif()
  set(${out} ${dlls} PARENT_SCOPE)
endfunction()

# The DLLs of the imported and shared-library targets <target> links (a
# vendor's library, another module of the project), for the runtime script.
function(_kel_resmgr_linked_dlls target out)
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    set(${out} "$<JOIN:$<TARGET_RUNTIME_DLLS:${target}>,|>" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# kel_resmgr_deploy(<target>)
#
# Copies KelResMgr.dll, KelFramework.dll, KelSystemTools.dll, KelResMgrC.dll and the culture
# folders of KelResMgrRes.dll (the library's own messages, which it looks for
# beside itself) into <target>'s output folder, on every build, so that a
# newer installation is always picked up, together with the DLLs of every
# imported or shared-library target <target> links ($<TARGET_RUNTIME_DLLS>: a
# vendor's library, a module of the project built elsewhere) and any runtime
# DLL of the compiler that <target> or those DLLs import (the package's DLLs
# carry their own runtime inside; <target> links its runtime as the compiler
# chooses, and without -static that is libstdc++-6.dll and its like). In a
# multi-configuration build, each configuration's output folder gets its own.
# <target>'s own resource DLLs (kel_resmgr_add_resource_dll) are built there already.
function(kel_resmgr_deploy target)
  cmake_parse_arguments(ARG "" "" "" ${ARGN})
  _kel_resmgr_check_arguments("kel_resmgr_deploy(${target})")
  if(NOT TARGET ${target})
    message(FATAL_ERROR "kel_resmgr_deploy(${target}): no target ${target}")
  endif()
  _kel_resmgr_once(kel_resmgr_deploy ${target})
  _kel_resmgr_runtime_search(search)
  _kel_resmgr_objdump(objdump)
  _kel_resmgr_linked_dlls(${target} linked)
  set(commands COMMAND ${CMAKE_COMMAND} "-DKEL_FILE=$<TARGET_FILE:${target}>" "-DKEL_DEST=$<TARGET_FILE_DIR:${target}>"
                       "-DKEL_DLLS=${linked}" "-DKEL_SEARCH=${search}" "-DKEL_OBJDUMP=${objdump}"
                       -P ${_KEL_RESMGR_HELPERS_DIR}/KelResMgrDeployRuntime.cmake)
  _kel_resmgr_package_dlls(dlls)
  foreach(dll IN LISTS dlls)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:KelResMgr::${dll}>"
         "$<TARGET_FILE_DIR:${target}>")
  endforeach()
  foreach(culture IN LISTS KelResMgr_CULTURES)
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:${target}>/${culture}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${KelResMgr_RUNTIME_DIR}/${culture}/KelResMgrRes.dll"
              "$<TARGET_FILE_DIR:${target}>/${culture}")
  endforeach()
  add_custom_target(${target}_KelResMgrDeploy ALL ${commands} VERBATIM)
  add_dependencies(${target}_KelResMgrDeploy ${target})
endfunction()

# kel_resmgr_install(<target> [DESTINATION <dir>] [TRANSLATIONS_DESTINATION <dir>] [NO_PSEUDO_LOCALES])
#
# The install-time counterpart of kel_resmgr_deploy: installs <target> into
# <dir> (default: bin), with its resource DLLs in their culture folders (those
# of kel_resmgr_add_resource_dll, kel_resmgr_add_translation and
# kel_resmgr_add_pseudo_locale; the pseudo-locales' are left out with
# NO_PSEUDO_LOCALES, or for every target with KEL_RESMGR_INSTALL_PSEUDO_LOCALES
# OFF), the DLLs of the package (kel_resmgr_deploy names them), the library's
# culture folders, the DLLs of the imported and shared-library targets
# <target> links and the runtime DLLs all of these import, beside it; and the
# files of kel_resmgr_export_translations, when that target was built, into
# TRANSLATIONS_DESTINATION (default: share/<target>/translations).
function(kel_resmgr_install target)
  cmake_parse_arguments(ARG "NO_PSEUDO_LOCALES" "DESTINATION;TRANSLATIONS_DESTINATION" "" ${ARGN})
  _kel_resmgr_check_arguments("kel_resmgr_install(${target})")
  if(NOT TARGET ${target})
    message(FATAL_ERROR "kel_resmgr_install(${target}): no target ${target}")
  endif()
  _kel_resmgr_once(kel_resmgr_install ${target})
  if(NOT ARG_DESTINATION)
    set(ARG_DESTINATION bin)
  endif()
  if(NOT ARG_TRANSLATIONS_DESTINATION)
    set(ARG_TRANSLATIONS_DESTINATION share/${target}/translations)
  endif()
  set(pseudo ON)
  if(ARG_NO_PSEUDO_LOCALES OR NOT KEL_RESMGR_INSTALL_PSEUDO_LOCALES)
    set(pseudo OFF)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${ARG_DESTINATION})
  _kel_resmgr_module_layout(${target} "" base dir)
  get_target_property(cultures ${target} KEL_RESMGR_CLAIMED_CULTURES)
  if(cultures)
    foreach(entry IN LISTS cultures)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 culture)
      list(GET entry 2 realName)
      if(NOT pseudo AND culture MATCHES "^qps-")
        continue()
      endif()
      install(FILES "${dir}/${realName}/${base}Res.dll" DESTINATION ${ARG_DESTINATION}/${realName})
    endforeach()
  endif()
  get_target_property(exported ${target} KEL_RESMGR_EXPORT_DIR)
  if(exported)
    # Present only when the export target ran: translators' files are made on request.
    install(DIRECTORY ${exported}/ DESTINATION ${ARG_TRANSLATIONS_DESTINATION} OPTIONAL)
  endif()
  _kel_resmgr_runtime_search(search)
  _kel_resmgr_objdump(objdump)
  _kel_resmgr_linked_dlls(${target} linked)
  install(CODE "set(KEL_FILE \"$<TARGET_FILE:${target}>\")
set(KEL_DEST \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}\")
set(KEL_DLLS \"${linked}\")
set(KEL_SEARCH \"${search}\")
set(KEL_OBJDUMP \"${objdump}\")
include(\"${_KEL_RESMGR_HELPERS_DIR}/KelResMgrDeployRuntime.cmake\")")
  _kel_resmgr_package_dlls(dlls)
  foreach(dll IN LISTS dlls)
    install(FILES $<TARGET_FILE:KelResMgr::${dll}> DESTINATION ${ARG_DESTINATION})
  endforeach()
  foreach(culture IN LISTS KelResMgr_CULTURES)
    if(NOT pseudo AND culture MATCHES "^qps-")
      continue()
    endif()
    install(FILES ${KelResMgr_RUNTIME_DIR}/${culture}/KelResMgrRes.dll DESTINATION ${ARG_DESTINATION}/${culture})
  endforeach()
endfunction()

# kel_resmgr_check_coverage(<target> [FOLDER <dir>] [BASE <base name>] [REFERENCE <culture>]
#                           [ALLOW_INCOMPLETE <culture>...] [UNTRANSLATED warn|error]
#                           [UNTRANSLATED_OK <id>...] [STALE warn|error|off] [LAYOUT]
#                           [CHECKS <name>=<level>...] [OK <name>:<key>...])
#
# A build step of <target>: after it is built, `kelrm coverage` compares every
# culture folder under <dir> holding <base name>Res.dll with the reference
# culture (default en-US), and the build fails, with kelrm's report, on a
# missing or extra id, an insert or conversion that differs, a blank
# translation or an unreadable DLL; the report shows on the build's output
# when it passes too (warnings, cultures allowed to be incomplete). The
# folder and base name are those of <target>'s resource DLLs by default (per
# configuration, with the target's postfix); a FOLDER or BASE naming the
# target's own folder or name means the same. A culture named in
# ALLOW_INCOMPLETE is reported but does not fail the build (one still being
# translated). UNTRANSLATED reports texts identical to the reference's (warn:
# listed; error: the build fails), except the ids of UNTRANSLATED_OK (names,
# brands, codes that stay as they are); for a DLL made by
# kel_resmgr_add_translation (kelrm import) these are exactly the texts kept
# in the reference's language. STALE reports texts whose reference text
# changed since they were translated (warn, the default: listed; error: the
# build fails; off), as the record of a DLL made by kelrm import or pseudo
# tells. With LAYOUT, a dialog text that does
# not fit its control (`coverage --layout`) fails the build too. CHECKS sets
# the level (off, warn, error) of a named check (`coverage --check`), OK lets
# one text (a string id or a context) pass one check (`coverage --ok`); a
# kelrm-checks.txt beside the culture folders is read too. Resource DLLs of
# <target> made by the helpers here are built before the check.
function(kel_resmgr_check_coverage target)
  cmake_parse_arguments(ARG "LAYOUT" "FOLDER;BASE;REFERENCE;UNTRANSLATED;STALE" "ALLOW_INCOMPLETE;UNTRANSLATED_OK;CHECKS;OK"
                        ${ARGN})
  _kel_resmgr_check_arguments("kel_resmgr_check_coverage(${target})")
  if(NOT TARGET ${target})
    message(FATAL_ERROR "kel_resmgr_check_coverage(${target}): no target ${target}")
  endif()
  _kel_resmgr_once(kel_resmgr_check_coverage ${target})
  # A misspelt keyword after a list is taken as one of its values (an
  # UNTRANSLATD error after ALLOW_INCOMPLETE would allow a culture instead of
  # failing on untranslated texts): no value of these is written in capitals.
  foreach(keyword ALLOW_INCOMPLETE UNTRANSLATED_OK CHECKS OK)
    foreach(value IN LISTS ARG_${keyword})
      kel_resmgr_culture_langid("${value}" id known)
      if(value MATCHES "^[A-Z][A-Z0-9_]*$" AND NOT known)
        message(FATAL_ERROR "kel_resmgr_check_coverage(${target}): unknown argument ${value} among the values of "
                            "${keyword}")
      endif()
    endforeach()
  endforeach()
  foreach(culture IN LISTS ARG_ALLOW_INCOMPLETE)
    # The language id only lets a culture of one's own pass: the name's form is checked.
    kel_resmgr_check_culture("kel_resmgr_check_coverage(${target}): ALLOW_INCOMPLETE" ${culture} any)
  endforeach()
  if(NOT ARG_REFERENCE)
    set(ARG_REFERENCE en-US)
  endif()
  _kel_resmgr_module_layout(${target} "" base dir)
  _kel_resmgr_plain_layout(${target} plainBase plainDir)
  set(folder ${dir})
  if(ARG_FOLDER)
    get_filename_component(given ${ARG_FOLDER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
    get_filename_component(plainDir ${plainDir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
    if(NOT given STREQUAL plainDir)
      set(folder ${given})
    endif()
  endif()
  if(ARG_BASE AND NOT ARG_BASE STREQUAL plainBase)
    set(base ${ARG_BASE})
  endif()
  set(args coverage --folder ${folder} --base ${base} --reference ${ARG_REFERENCE})
  if(ARG_ALLOW_INCOMPLETE)
    list(JOIN ARG_ALLOW_INCOMPLETE "," cultures)
    list(APPEND args --allow-incomplete ${cultures})
  endif()
  if(ARG_UNTRANSLATED)
    if(NOT ARG_UNTRANSLATED MATCHES "^(warn|error)$")
      message(FATAL_ERROR "kel_resmgr_check_coverage(${target}): UNTRANSLATED is warn or error, not '${ARG_UNTRANSLATED}'")
    endif()
    list(APPEND args --untranslated ${ARG_UNTRANSLATED})
  endif()
  if(ARG_STALE)
    if(NOT ARG_STALE MATCHES "^(warn|error|off)$")
      message(FATAL_ERROR "kel_resmgr_check_coverage(${target}): STALE is warn, error or off, not '${ARG_STALE}'")
    endif()
    list(APPEND args --stale ${ARG_STALE})
  endif()
  if(ARG_UNTRANSLATED_OK)
    list(JOIN ARG_UNTRANSLATED_OK "," ids)
    list(APPEND args --untranslated-ok ${ids})
  endif()
  if(ARG_LAYOUT)
    list(APPEND args --layout)
  endif()
  foreach(check IN LISTS ARG_CHECKS)
    if(NOT check MATCHES "^[a-z]+=(off|warn|error)$")
      message(FATAL_ERROR "kel_resmgr_check_coverage(${target}): CHECKS takes <name>=off|warn|error, not '${check}'")
    endif()
    list(APPEND args --check ${check})
  endforeach()
  foreach(ok IN LISTS ARG_OK)
    list(APPEND args --ok ${ok})
  endforeach()
  _kel_resmgr_postfix_hint(${target} hint)
  _kel_resmgr_kelrm_command(command ${args} HINT "${hint}")
  set(check ${target}_KelResMgrCoverage)
  add_custom_target(${check} ALL ${command}
    COMMENT "Checking the translations of ${plainBase}"
    VERBATIM)
  add_dependencies(${check} ${target})
endfunction()

# What a failed check says when <target> has a configuration postfix: the
# resource DLL names follow the module's file name.
function(_kel_resmgr_postfix_hint target out)
  set(hint "")
  get_target_property(name ${target} KEL_RESMGR_NAME)
  _kel_resmgr_plain_layout(${target} plainBase plainDir)
  foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES CMAKE_BUILD_TYPE)
    string(TOUPPER "${config}" upper)
    get_target_property(postfix ${target} ${upper}_POSTFIX)
    if(postfix AND NOT name)
      string(CONCAT hint "${target}'s ${config} file is ${plainBase}${postfix} (its ${upper}_POSTFIX): "
             "registered by its own path, it looks for <culture>/${plainBase}${postfix}Res.dll, the name the "
             "helpers give its resource DLLs in ${config}. A program that registers them by a base name of its "
             "own gives it with kel_resmgr_add_resource_dll(... NAME <base>).")
      break()
    endif()
  endforeach()
  set(${out} "${hint}" PARENT_SCOPE)
endfunction()

# The reference culture's resource DLL target of <target> (kel_resmgr_add_resource_dll).
function(_kel_resmgr_reference_dll caller target reference targetOut)
  get_target_property(own ${target} KEL_RESMGR_RESOURCE_DLLS)
  set(found)
  string(TOLOWER "${reference}" wanted)
  if(own)
    foreach(entry IN LISTS own)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 culture)
      string(TOLOWER "${culture}" culture)
      if(culture STREQUAL wanted)
        list(GET entry 1 found)
      endif()
    endforeach()
  endif()
  if(NOT found)
    message(FATAL_ERROR "${caller}: ${target} has no ${reference} resource DLL: kel_resmgr_add_resource_dll(${target} "
                        "CULTURE ${reference} RC ...) first")
  endif()
  set(${targetOut} ${found} PARENT_SCOPE)
endfunction()

# A resource DLL of <target> made by a build step (a translation, a
# pseudo-locale): <command> writes it to a file of its own below the build
# folder (per configuration), which is then copied, when it changed, to
# <culture>/<base>Res.dll beside the module, on every build of <target>.
function(_kel_resmgr_made_dll target culture kind comment)
  cmake_parse_arguments(MADE "" "" "COMMAND;DEPENDS" ${ARGN})
  _kel_resmgr_module_layout(${target} "" base dir)
  set(made ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  get_property(multi GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi)
    string(APPEND made "/$<CONFIG>")
  endif()
  set(madeDir ${made}/${culture})
  _kel_resmgr_plain_layout(${target} plainBase plainDir)
  set(made ${madeDir}/${plainBase}Res.dll)
  # MADE_COMMAND: the command's words, its leading COMMAND taken by the parsing.
  string(REPLACE "@OUT@" "${made}" command "${MADE_COMMAND}")
  add_custom_command(OUTPUT ${made}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${madeDir}
    COMMAND ${command}
    DEPENDS ${MADE_DEPENDS}
    COMMENT "${comment}"
    VERBATIM)
  set(step ${target}_${kind}_${culture})
  string(MAKE_C_IDENTIFIER ${step} step)
  add_custom_target(${step}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/${culture}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${made} ${dir}/${culture}/${base}Res.dll
    DEPENDS ${made}
    VERBATIM)
  add_dependencies(${target} ${step})
  set_property(TARGET ${target} APPEND PROPERTY KEL_RESMGR_GENERATED_DLLS "${culture}|${kind}")
endfunction()

# A translation names its language (a PO file's Language header, gettext's
# de_DE or de-DE; an XLIFF file's target-language): one into another language
# than <culture> (fr-FR.po given for de-DE) stops the configuration, where it
# would build a German DLL of French texts. The language alone is compared
# (de for de-DE passes); a file that names none, and a pseudo-locale, pass.
function(_kel_resmgr_check_translation_language caller file culture)
  file(STRINGS "${file}" named REGEX "^\"Language: *[A-Za-z]|target-language=\"[A-Za-z]" LIMIT_COUNT 1)
  if(NOT named OR culture MATCHES "^[qQ][pP][sS]-")
    return()
  endif()
  set(what "its Language header")
  if(named MATCHES "target-language=\"([A-Za-z0-9_-]+)")
    set(what "its target-language")
  elseif(NOT named MATCHES "Language: *([A-Za-z0-9_-]+)")
    return()
  endif()
  set(language "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "[-_].*" "" fileLanguage "${language}")
  string(REGEX REPLACE "-.*" "" cultureLanguage "${culture}")
  string(TOLOWER "${fileLanguage}" fileLanguage)
  string(TOLOWER "${cultureLanguage}" cultureLanguage)
  if(NOT fileLanguage STREQUAL cultureLanguage)
    message(FATAL_ERROR "${caller}: ${file} is a translation into ${language} (${what}), not ${culture}")
  endif()
endfunction()

# kel_resmgr_add_translation(<target> CULTURE <culture> FILE <file.po|file.xlf> [REFERENCE <culture>]
#                            [TEMPLATE <dll target>])
#
# <target>'s resource DLL for <culture>, imported by `kelrm import` from a
# translator's PO or XLIFF file into a copy of the reference culture's DLL
# (default en-US), on every build where the file or the reference changed;
# kelrm's summary (how many texts were translated) shows on the build's
# output. The build fails, with kelrm's report, when the file's inserts or
# conversions differ from the reference's, or when it is not a translation of
# this module. Entries not yet translated keep the reference text
# (kel_resmgr_check_coverage's UNTRANSLATED finds them). TEMPLATE names the
# DLL (a target, such as one of kel_resmgr_resource_library in a folder named
# after the reference culture) the translation was made against when it is
# not the current reference: an older version kept for translations not yet
# redone. The DLL records what it was made from, so that
# kel_resmgr_check_coverage lists the texts reworded since as stale.
function(kel_resmgr_add_translation target)
  cmake_parse_arguments(ARG "" "CULTURE;FILE;REFERENCE;TEMPLATE" "" ${ARGN})
  set(caller "kel_resmgr_add_translation(${target})")
  _kel_resmgr_check_arguments("${caller}")
  if(NOT TARGET ${target} OR NOT ARG_CULTURE OR NOT ARG_FILE)
    message(FATAL_ERROR "${caller}: an existing target, CULTURE and FILE are required")
  endif()
  kel_resmgr_check_culture("${caller}" ${ARG_CULTURE})
  if(NOT ARG_REFERENCE)
    set(ARG_REFERENCE en-US)
  endif()
  get_filename_component(file ${ARG_FILE} ABSOLUTE)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${caller}: no file ${file}")
  endif()
  _kel_resmgr_reference_dll("${caller}" ${target} ${ARG_REFERENCE} templateTarget)
  if(ARG_TEMPLATE)
    if(NOT TARGET ${ARG_TEMPLATE})
      message(FATAL_ERROR "${caller}: TEMPLATE names no target: ${ARG_TEMPLATE}")
    endif()
    set(templateTarget ${ARG_TEMPLATE})
  endif()
  _kel_resmgr_claim_culture("${caller}" ${target} ${ARG_CULTURE} "from the translation ${ARG_FILE}")
  _kel_resmgr_check_translation_language("${caller}" ${file} ${ARG_CULTURE})
  _kel_resmgr_kelrm_command(command import ${file} --template $<TARGET_FILE:${templateTarget}> --out @OUT@
                            --language ${ARG_CULTURE})
  _kel_resmgr_made_dll(${target} ${ARG_CULTURE} Translation
    "Importing the ${ARG_CULTURE} translation of ${target} from ${ARG_FILE}"
    COMMAND ${command} DEPENDS ${file} ${templateTarget})
endfunction()

# kel_resmgr_add_pseudo_locale(<target> [CULTURE <culture>] [EXPAND <percent>] [MIRROR] [REFERENCE <culture>])
#
# A pseudo-localized resource DLL of <target> (default culture qps-ploc),
# made by `kelrm pseudo` from the reference culture's DLL (default en-US) on
# every build where that changed: accented, bracketed text that shows
# untranslated and truncated strings in the running program. EXPAND pads each
# string by that percentage; MIRROR writes it right to left.
function(kel_resmgr_add_pseudo_locale target)
  cmake_parse_arguments(ARG "MIRROR" "CULTURE;EXPAND;REFERENCE" "" ${ARGN})
  set(caller "kel_resmgr_add_pseudo_locale(${target})")
  _kel_resmgr_check_arguments("${caller}")
  if(NOT TARGET ${target})
    message(FATAL_ERROR "${caller}: an existing target is required")
  endif()
  if(NOT ARG_CULTURE)
    set(ARG_CULTURE qps-ploc)
  endif()
  kel_resmgr_check_culture("${caller}" ${ARG_CULTURE})
  if(NOT ARG_REFERENCE)
    set(ARG_REFERENCE en-US)
  endif()
  _kel_resmgr_reference_dll("${caller}" ${target} ${ARG_REFERENCE} referenceTarget)
  _kel_resmgr_claim_culture("${caller}" ${target} ${ARG_CULTURE} "from a pseudo-locale")
  set(args pseudo $<TARGET_FILE:${referenceTarget}> --out @OUT@ --quiet)
  if(DEFINED ARG_EXPAND)
    if(NOT ARG_EXPAND MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${caller}: EXPAND takes a percentage, not '${ARG_EXPAND}'")
    endif()
    list(APPEND args --expand ${ARG_EXPAND})
  endif()
  if(ARG_MIRROR)
    list(APPEND args --mirror)
  endif()
  _kel_resmgr_kelrm_command(command ${args})
  _kel_resmgr_made_dll(${target} ${ARG_CULTURE} Pseudo "Pseudo-localizing ${target} as ${ARG_CULTURE}"
    COMMAND ${command} DEPENDS ${referenceTarget})
endfunction()

# kel_resmgr_export_translations(<target> OUT_DIR <dir> [PO|XLIFF] [REFERENCE <culture>])
#
# A target of its own, <target>_ExportTranslations (not part of a plain
# build): `kelrm export` writes one file for translators per culture of
# <target> (<dir>/<culture>.po, or .xlf with XLIFF), the reference text as
# source and each culture's current text as target, after building <target>
# and all its resource DLLs. A culture DLL made by kel_resmgr_add_translation
# records each text's state: stale texts go out fuzzy with their old source
# (PO #| msgid, XLIFF needs-review-translation and a note), texts kept in the
# reference's language untranslated, never as translated.
function(kel_resmgr_export_translations target)
  cmake_parse_arguments(ARG "PO;XLIFF" "OUT_DIR;REFERENCE" "" ${ARGN})
  set(caller "kel_resmgr_export_translations(${target})")
  _kel_resmgr_check_arguments("${caller}")
  if(NOT TARGET ${target} OR NOT ARG_OUT_DIR)
    message(FATAL_ERROR "${caller}: an existing target and OUT_DIR are required")
  endif()
  _kel_resmgr_once(kel_resmgr_export_translations ${target})
  if(ARG_PO AND ARG_XLIFF)
    message(FATAL_ERROR "${caller}: PO or XLIFF, not both")
  endif()
  set(format --po)
  if(ARG_XLIFF)
    set(format --xliff)
  endif()
  if(NOT ARG_REFERENCE)
    set(ARG_REFERENCE en-US)
  endif()
  get_filename_component(outDir ${ARG_OUT_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  _kel_resmgr_module_layout(${target} "" base dir)
  _kel_resmgr_kelrm_command(command export --folder ${dir} --base ${base} --reference ${ARG_REFERENCE} ${format}
                            --out-dir ${outDir} --quiet)
  add_custom_target(${target}_ExportTranslations
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outDir}
    ${command}
    COMMENT "Exporting the translations of ${target} to ${outDir}"
    VERBATIM)
  add_dependencies(${target}_ExportTranslations ${target})
  set_target_properties(${target} PROPERTIES KEL_RESMGR_EXPORT_DIR ${outDir})
endfunction()

# The output folder and base name of module <target> as configured, before
# any configuration's folder or postfix: its OUTPUT_NAME (or its name) and
# its RUNTIME_OUTPUT_DIRECTORY (or CMAKE_RUNTIME_OUTPUT_DIRECTORY, or its
# binary folder).
function(_kel_resmgr_plain_layout target baseOut dirOut)
  get_target_property(base ${target} OUTPUT_NAME)
  if(NOT base)
    set(base ${target})
  endif()
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    get_target_property(dir ${target} BINARY_DIR)
  endif()
  set(${baseOut} ${base} PARENT_SCOPE)
  set(${dirOut} ${dir} PARENT_SCOPE)
endfunction()

# The base name and the output folder of module <target>'s resource DLLs, as
# generator expressions: NAME's (given here or to an earlier helper), or the
# module's file name in the configuration built, postfix included
# (hellod.exe: hellodRes.dll, the name it looks for when it registers by its
# own path); and the module's folder in that configuration (bin/Debug/ with a
# multi-configuration generator).
function(_kel_resmgr_module_layout target name baseOut dirOut)
  get_target_property(known ${target} KEL_RESMGR_NAME)
  if(name)
    if(known AND NOT known STREQUAL name)
      message(FATAL_ERROR "${target}'s resource DLLs are named ${known}Res.dll already; NAME ${name} differs")
    endif()
    set_target_properties(${target} PROPERTIES KEL_RESMGR_NAME ${name})
    set(base ${name})
  elseif(known)
    set(base ${known})
  else()
    set(base "$<TARGET_FILE_BASE_NAME:${target}>")
  endif()
  set(${baseOut} ${base} PARENT_SCOPE)
  set(${dirOut} "$<TARGET_FILE_DIR:${target}>" PARENT_SCOPE)
endfunction()

# kel_resmgr_add_resource_dll(<target> CULTURE <culture> RC <file.rc>
#                             [NAME <base name>] [LANGUAGE <id>] [VERSION <a.b.c[.d]>]
#                             [INCLUDE_DIRS <dir>...] [DEPENDS <file>...])
#
# The resource DLL of module <target> (an executable or DLL) for one culture:
# <culture>/<base name>Res.dll in <target>'s output folder (each
# configuration's), where the manager looks for it when the module registers
# by its own path. <base name> is the module's file name (with its
# configuration postfix: hellod.exe looks for hellodRes.dll) unless NAME
# gives another. Building <target> builds it; kel_resmgr_install(<target>)
# installs it. The .rc needs no LANGUAGE statement: its tables get the
# culture's language (LANGUAGE <id> gives it for a culture of your own), and
# a LANGUAGE in the file wins. A culture name the platform does not know
# stops the configuration. The .rc is read as UTF-8 unless it names its code
# page (#pragma code_page). The DLL gets a version resource with VERSION, or
# <target>'s VERSION property, or the project's version, unless its .rc has one.
function(kel_resmgr_add_resource_dll target)
  cmake_parse_arguments(ARG "" "CULTURE;RC;NAME;LANGUAGE;VERSION" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  set(caller "kel_resmgr_add_resource_dll(${target})")
  _kel_resmgr_check_arguments("${caller}")
  if(NOT TARGET ${target} OR NOT ARG_CULTURE OR NOT ARG_RC)
    message(FATAL_ERROR "${caller}: an existing target, CULTURE and RC are required")
  endif()
  kel_resmgr_check_culture("${caller}" ${ARG_CULTURE} "${ARG_LANGUAGE}")
  _kel_resmgr_claim_culture("${caller}" ${target} ${ARG_CULTURE} "from ${ARG_RC}")
  _kel_resmgr_module_layout(${target} "${ARG_NAME}" base dir)
  set(language ${ARG_LANGUAGE})
  if(NOT language)
    kel_resmgr_culture_langid(${ARG_CULTURE} language)
    if(NOT language)
      message(WARNING "${caller}: the platform knows ${ARG_CULTURE} but gives it no language id: its "
                      ".rc needs a LANGUAGE statement, or pass LANGUAGE <id>")
    endif()
  endif()
  set(version ${ARG_VERSION})
  if(NOT version)
    get_target_property(version ${target} VERSION)
  endif()
  if(NOT version)
    set(version ${PROJECT_VERSION})
  endif()
  _kel_resmgr_plain_layout(${target} plainBase plainDir)
  set(resTarget ${target}_Res_${ARG_CULTURE})
  string(MAKE_C_IDENTIFIER ${resTarget} resTarget)
  kel_resmgr_resource_library(${resTarget} RC ${ARG_RC} DIRECTORY ${dir}/${ARG_CULTURE}
    NAME ${plainBase}Res.dll OUTPUT_NAME ${base}Res LANGUAGE ${language} VERSION ${version} INCLUDE_DIRS ${ARG_INCLUDE_DIRS} DEPENDS ${ARG_DEPENDS})
  add_dependencies(${target} ${resTarget})
  set_property(TARGET ${target} APPEND PROPERTY KEL_RESMGR_RESOURCE_DLLS "${ARG_CULTURE}|${resTarget}")
endfunction()
