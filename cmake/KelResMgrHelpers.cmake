# The helpers of the installed KelResMgr package for a client module: the
# library (and the runtime DLLs the module's own link needs) beside the module
# in the build tree and in an install prefix, build steps that check the
# module's translations, and the translation loop (import, pseudo-locale,
# export) as part of the build. Included by KelResMgrConfig.cmake, after the
# imported targets.
include_guard(GLOBAL)

set(_KEL_RESMGR_HELPERS_DIR ${CMAKE_CURRENT_LIST_DIR})

# A build step running kelrm with <arg>... (through the package's launcher,
# which brings Wine on a Linux host), failing with kelrm's output when kelrm
# does. The arguments are joined with | for the runner script.
function(_kel_resmgr_kelrm_command out)
  list(JOIN ARGN "|" args)
  set(${out} COMMAND ${CMAKE_COMMAND} "-DKEL_TOOL=$<TARGET_FILE:KelResMgr::kelrm>" "-DKEL_ARGS=${args}"
      -P ${_KEL_RESMGR_HELPERS_DIR}/KelResMgrRunTool.cmake PARENT_SCOPE)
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

# kel_resmgr_deploy(<target>)
#
# Copies KelResMgr.dll, KelFramework.dll, KelSystemTools.dll, KelResMgrC.dll and the culture
# folders of KelResMgrRes.dll (the library's own messages, which it looks for
# beside itself) into <target>'s output folder, on every build, so that a
# newer installation is always picked up, together with any runtime DLL of the
# compiler that <target> itself imports (the package's DLLs carry their own
# runtime inside; <target> links its runtime as the compiler chooses, and
# without -static that is libstdc++-6.dll and its like). <target>'s own
# resource DLLs (kel_resmgr_add_resource_dll) are built there already.
function(kel_resmgr_deploy target)
  _kel_resmgr_runtime_search(search)
  _kel_resmgr_objdump(objdump)
  set(commands COMMAND ${CMAKE_COMMAND} "-DKEL_FILE=$<TARGET_FILE:${target}>" "-DKEL_DEST=$<TARGET_FILE_DIR:${target}>"
                       "-DKEL_SEARCH=${search}" "-DKEL_OBJDUMP=${objdump}"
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

# kel_resmgr_install(<target> [DESTINATION <dir>] [TRANSLATIONS_DESTINATION <dir>])
#
# The install-time counterpart of kel_resmgr_deploy: installs <target> into
# <dir> (default: bin), with its resource DLLs in their culture folders (those
# of kel_resmgr_add_resource_dll, kel_resmgr_add_translation and
# kel_resmgr_add_pseudo_locale), the DLLs of the package (kel_resmgr_deploy names them), the library's
# culture folders and the runtime DLLs <target> imports beside it; and the
# files of kel_resmgr_export_translations, when that target was built, into
# TRANSLATIONS_DESTINATION (default: share/<target>/translations).
function(kel_resmgr_install target)
  cmake_parse_arguments(ARG "" "DESTINATION;TRANSLATIONS_DESTINATION" "" ${ARGN})
  if(NOT ARG_DESTINATION)
    set(ARG_DESTINATION bin)
  endif()
  if(NOT ARG_TRANSLATIONS_DESTINATION)
    set(ARG_TRANSLATIONS_DESTINATION share/${target}/translations)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${ARG_DESTINATION})
  get_target_property(made ${target} KEL_RESMGR_GENERATED_DLLS)
  if(made)
    foreach(entry IN LISTS made)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 culture)
      list(GET entry 1 file)
      install(FILES ${file} DESTINATION ${ARG_DESTINATION}/${culture})
    endforeach()
  endif()
  get_target_property(exported ${target} KEL_RESMGR_EXPORT_DIR)
  if(exported)
    # Present only when the export target ran: translators' files are made on request.
    install(DIRECTORY ${exported}/ DESTINATION ${ARG_TRANSLATIONS_DESTINATION} OPTIONAL)
  endif()
  _kel_resmgr_runtime_search(search)
  _kel_resmgr_objdump(objdump)
  install(CODE "set(KEL_FILE \"$<TARGET_FILE:${target}>\")
set(KEL_DEST \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}\")
set(KEL_SEARCH \"${search}\")
set(KEL_OBJDUMP \"${objdump}\")
include(\"${_KEL_RESMGR_HELPERS_DIR}/KelResMgrDeployRuntime.cmake\")")
  get_target_property(own ${target} KEL_RESMGR_RESOURCE_DLLS)
  if(own)
    foreach(entry IN LISTS own)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 culture)
      list(GET entry 1 resTarget)
      install(FILES $<TARGET_FILE:${resTarget}> DESTINATION ${ARG_DESTINATION}/${culture})
    endforeach()
  endif()
  _kel_resmgr_package_dlls(dlls)
  foreach(dll IN LISTS dlls)
    install(FILES $<TARGET_FILE:KelResMgr::${dll}> DESTINATION ${ARG_DESTINATION})
  endforeach()
  foreach(culture IN LISTS KelResMgr_CULTURES)
    install(FILES ${KelResMgr_RUNTIME_DIR}/${culture}/KelResMgrRes.dll DESTINATION ${ARG_DESTINATION}/${culture})
  endforeach()
endfunction()

# kel_resmgr_check_coverage(<target> FOLDER <dir> BASE <base name> [REFERENCE <culture>]
#                           [ALLOW_INCOMPLETE <culture>...] [UNTRANSLATED warn|error]
#                           [UNTRANSLATED_OK <id>...] [STALE warn|error|off] [LAYOUT]
#                           [CHECKS <name>=<level>...] [OK <name>:<key>...])
#
# A build step of <target>: after it is built, `kelrm coverage` compares every
# culture folder under <dir> holding <base name>Res.dll with the reference
# culture (default en-US), and the build fails, with kelrm's report, on a
# missing or extra id, an insert or conversion that differs, a blank
# translation or an unreadable DLL. A culture named in ALLOW_INCOMPLETE is
# reported but does not fail the build (one still being translated).
# UNTRANSLATED reports texts identical to the reference's (warn: listed;
# error: the build fails), except the ids of UNTRANSLATED_OK (names, brands,
# codes that stay as they are); for a DLL made by kel_resmgr_add_translation
# (kelrm import) these are exactly the texts kept in the reference's language.
# STALE reports texts whose reference text changed since they were
# translated (warn, the default: listed; error: the build fails; off), as the
# record of a DLL made by kelrm import or pseudo tells. With LAYOUT, a dialog text that does not fit
# its control (`coverage --layout`) fails the build too. CHECKS sets the level
# (off, warn, error) of a named check (`coverage --check`), OK lets one text
# (a string id or a context) pass one check (`coverage --ok`); a
# kelrm-checks.txt beside the culture folders is read too. Resource DLLs of
# <target> made by the helpers here are built before the check.
function(kel_resmgr_check_coverage target)
  cmake_parse_arguments(ARG "LAYOUT" "FOLDER;BASE;REFERENCE;UNTRANSLATED;STALE" "ALLOW_INCOMPLETE;UNTRANSLATED_OK;CHECKS;OK"
                        ${ARGN})
  if(NOT TARGET ${target} OR NOT ARG_FOLDER OR NOT ARG_BASE)
    message(FATAL_ERROR "kel_resmgr_check_coverage(${target}): an existing target, FOLDER and BASE are required")
  endif()
  if(NOT ARG_REFERENCE)
    set(ARG_REFERENCE en-US)
  endif()
  set(args coverage --folder ${ARG_FOLDER} --base ${ARG_BASE} --reference ${ARG_REFERENCE})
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
  _kel_resmgr_kelrm_command(command ${args})
  set(check ${target}_KelResMgrCoverage)
  add_custom_target(${check} ALL ${command}
    COMMENT "Checking the translations of ${ARG_BASE} under ${ARG_FOLDER}"
    VERBATIM)
  add_dependencies(${check} ${target})
endfunction()

# The reference culture's resource DLL of <target> (kel_resmgr_add_resource_dll)
# and the target that builds it.
function(_kel_resmgr_reference_dll target reference fileOut targetOut)
  get_target_property(own ${target} KEL_RESMGR_RESOURCE_DLLS)
  set(found)
  if(own)
    foreach(entry IN LISTS own)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 culture)
      if(culture STREQUAL reference)
        list(GET entry 1 found)
      endif()
    endforeach()
  endif()
  if(NOT found)
    message(FATAL_ERROR "${target} has no ${reference} resource DLL: kel_resmgr_add_resource_dll(${target} CULTURE "
                        "${reference} RC ...) first")
  endif()
  _kel_resmgr_module_layout(${target} "" base dir)
  set(${fileOut} ${dir}/${reference}/${base}Res.dll PARENT_SCOPE)
  set(${targetOut} ${found} PARENT_SCOPE)
endfunction()

# kel_resmgr_add_translation(<target> CULTURE <culture> FILE <file.po|file.xlf> [REFERENCE <culture>])
#
# <target>'s resource DLL for <culture>, imported by `kelrm import` from a
# translator's PO or XLIFF file into a copy of the reference culture's DLL
# (default en-US), on every build where the file or the reference changed. The
# build fails, with kelrm's report, when the file's inserts or conversions
# differ from the reference's. Entries not yet translated keep the reference
# text (kel_resmgr_check_coverage's UNTRANSLATED finds them).
function(kel_resmgr_add_translation target)
  cmake_parse_arguments(ARG "" "CULTURE;FILE;REFERENCE" "" ${ARGN})
  if(NOT TARGET ${target} OR NOT ARG_CULTURE OR NOT ARG_FILE)
    message(FATAL_ERROR "kel_resmgr_add_translation(${target}): an existing target, CULTURE and FILE are required")
  endif()
  if(NOT ARG_CULTURE MATCHES "^[A-Za-z0-9_-]+$")
    message(FATAL_ERROR "kel_resmgr_add_translation(${target}): '${ARG_CULTURE}' is not a culture name")
  endif()
  if(NOT ARG_REFERENCE)
    set(ARG_REFERENCE en-US)
  endif()
  get_filename_component(file ${ARG_FILE} ABSOLUTE)
  _kel_resmgr_reference_dll(${target} ${ARG_REFERENCE} template templateTarget)
  _kel_resmgr_module_layout(${target} "" base dir)
  set(out ${dir}/${ARG_CULTURE}/${base}Res.dll)
  _kel_resmgr_kelrm_command(command import ${file} --template ${template} --out ${out} --language ${ARG_CULTURE}
                            --quiet)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/${ARG_CULTURE}
    ${command}
    DEPENDS ${file} ${template} ${templateTarget}
    COMMENT "Importing the ${ARG_CULTURE} translation of ${base} from ${ARG_FILE}"
    VERBATIM)
  set(step ${target}_Translation_${ARG_CULTURE})
  string(MAKE_C_IDENTIFIER ${step} step)
  add_custom_target(${step} DEPENDS ${out})
  add_dependencies(${target} ${step})
  set_property(TARGET ${target} APPEND PROPERTY KEL_RESMGR_GENERATED_DLLS "${ARG_CULTURE}|${out}")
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
  if(NOT TARGET ${target})
    message(FATAL_ERROR "kel_resmgr_add_pseudo_locale(${target}): an existing target is required")
  endif()
  if(NOT ARG_CULTURE)
    set(ARG_CULTURE qps-ploc)
  endif()
  if(NOT ARG_CULTURE MATCHES "^[A-Za-z0-9_-]+$")
    message(FATAL_ERROR "kel_resmgr_add_pseudo_locale(${target}): '${ARG_CULTURE}' is not a culture name")
  endif()
  if(NOT ARG_REFERENCE)
    set(ARG_REFERENCE en-US)
  endif()
  _kel_resmgr_reference_dll(${target} ${ARG_REFERENCE} reference referenceTarget)
  _kel_resmgr_module_layout(${target} "" base dir)
  set(out ${dir}/${ARG_CULTURE}/${base}Res.dll)
  set(args pseudo ${reference} --out ${out} --quiet)
  if(DEFINED ARG_EXPAND)
    if(NOT ARG_EXPAND MATCHES "^[0-9]+$")
      message(FATAL_ERROR "kel_resmgr_add_pseudo_locale(${target}): EXPAND takes a percentage, not '${ARG_EXPAND}'")
    endif()
    list(APPEND args --expand ${ARG_EXPAND})
  endif()
  if(ARG_MIRROR)
    list(APPEND args --mirror)
  endif()
  _kel_resmgr_kelrm_command(command ${args})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/${ARG_CULTURE}
    ${command}
    DEPENDS ${reference} ${referenceTarget}
    COMMENT "Pseudo-localizing ${base} as ${ARG_CULTURE}"
    VERBATIM)
  set(step ${target}_Pseudo_${ARG_CULTURE})
  string(MAKE_C_IDENTIFIER ${step} step)
  add_custom_target(${step} DEPENDS ${out})
  add_dependencies(${target} ${step})
  set_property(TARGET ${target} APPEND PROPERTY KEL_RESMGR_GENERATED_DLLS "${ARG_CULTURE}|${out}")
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
  if(NOT TARGET ${target} OR NOT ARG_OUT_DIR)
    message(FATAL_ERROR "kel_resmgr_export_translations(${target}): an existing target and OUT_DIR are required")
  endif()
  if(ARG_PO AND ARG_XLIFF)
    message(FATAL_ERROR "kel_resmgr_export_translations(${target}): PO or XLIFF, not both")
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
    COMMENT "Exporting the translations of ${base} to ${outDir}"
    VERBATIM)
  add_dependencies(${target}_ExportTranslations ${target})
  set_target_properties(${target} PROPERTIES KEL_RESMGR_EXPORT_DIR ${outDir})
endfunction()
