# Resource-only DLLs (a string table, no code, no entry point), for the
# library's own build and, installed with the package, for its clients.
include_guard(GLOBAL)

# The language id the resource compiler gives a culture's tables when its .rc
# has no LANGUAGE statement of its own (an explicit one still wins): the
# cultures most projects ship; any other takes LANGUAGE <id> from the caller.
set(_KEL_RESMGR_CULTURE_LANGIDS
  ar-SA=0x0401 bg-BG=0x0402 ca-ES=0x0403 zh-TW=0x0404 cs-CZ=0x0405 da-DK=0x0406 de-DE=0x0407 el-GR=0x0408
  en-US=0x0409 es-ES=0x0c0a fi-FI=0x040b fr-FR=0x040c he-IL=0x040d hu-HU=0x040e is-IS=0x040f it-IT=0x0410
  ja-JP=0x0411 ko-KR=0x0412 nl-NL=0x0413 nb-NO=0x0414 pl-PL=0x0415 pt-BR=0x0416 ro-RO=0x0418 ru-RU=0x0419
  hr-HR=0x041a sk-SK=0x041b sq-AL=0x041c sv-SE=0x041d th-TH=0x041e tr-TR=0x041f ur-PK=0x0420 id-ID=0x0421
  uk-UA=0x0422 be-BY=0x0423 sl-SI=0x0424 et-EE=0x0425 lv-LV=0x0426 lt-LT=0x0427 fa-IR=0x0429 vi-VN=0x042a
  hy-AM=0x042b eu-ES=0x042d mk-MK=0x042f af-ZA=0x0436 ka-GE=0x0437 hi-IN=0x0439 ms-MY=0x043e kk-KZ=0x043f
  sw-KE=0x0441 bn-IN=0x0445 ta-IN=0x0449 mr-IN=0x044e gl-ES=0x0456 zh-CN=0x0804 de-CH=0x0807 en-GB=0x0809
  es-MX=0x080a fr-BE=0x080c it-CH=0x0810 nl-BE=0x0813 nn-NO=0x0814 pt-PT=0x0816 sr-Latn-RS=0x241a
  sv-FI=0x081d zh-HK=0x0c04 de-AT=0x0c07 en-AU=0x0c09 fr-CA=0x0c0c sr-Cyrl-RS=0x281a zh-SG=0x1004
  de-LU=0x1007 en-CA=0x1009 fr-CH=0x100c en-NZ=0x1409 en-IE=0x1809 en-ZA=0x1c09 en-IN=0x4009
  es-AR=0x2c0a es-CO=0x240a es-US=0x540a zh-Hans=0x0004 zh-Hant=0x7c04 ar=0x0001 de=0x0007 en=0x0009
  es=0x000a fr=0x000c it=0x0010 ja=0x0011 ko=0x0012 nl=0x0013 pl=0x0015 pt=0x0016 ru=0x0019 sv=0x001d
  tr=0x001f cs=0x0005 da=0x0006 fi=0x000b nb=0x7c14 he=0x000d hu=0x000e el=0x0008 uk=0x0022
  qps-ploc=0x0501 qps-ploca=0x05fe qps-plocm=0x09ff)

# kel_resmgr_culture_langid(<culture> <out var>): the language id of a
# culture (0x0407 for de-DE), compared without regard to case; empty when the
# table does not know it.
function(kel_resmgr_culture_langid culture out)
  set(found "")
  string(TOLOWER "${culture}" wanted)
  foreach(entry IN LISTS _KEL_RESMGR_CULTURE_LANGIDS)
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 name)
    string(TOLOWER "${name}" name)
    if(name STREQUAL wanted)
      list(GET entry 1 found)
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# kel_resmgr_resource_library(<target> RC <file.rc> DIRECTORY <dir> NAME <file name>
#                             [LANGUAGE <id>] [INCLUDE_DIRS <dir>...] [DEPENDS <file>...])
#
# <dir>/<file name> from one .rc file, built as an ordinary shared library so
# that the configured compiler, its target and its linker do the work, with
# whichever of C and C++ the project enables (both drivers link it alike).
# LANGUAGE is the language id of the tables that name none. The
# entry point is the image base: an entry RVA of 0, which the loader reads as
# "no entry point", and a name both ld and lld accept (lld takes no "-e 0").
# DEPENDS names files the .rc includes (windres reports no dependencies).
function(kel_resmgr_resource_library target)
  cmake_parse_arguments(ARG "" "RC;DIRECTORY;NAME;LANGUAGE" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT ARG_RC OR NOT ARG_DIRECTORY OR NOT ARG_NAME)
    message(FATAL_ERROR "kel_resmgr_resource_library(${target}): RC, DIRECTORY and NAME are required")
  endif()
  # A linker language the project has not enabled links nothing, silently
  # (CMake writes an empty link rule): take one that is there.
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if("C" IN_LIST languages)
    set(linker C)
  elseif("CXX" IN_LIST languages)
    set(linker CXX)
  else()
    message(FATAL_ERROR "kel_resmgr_resource_library(${target}): the project enables neither C nor CXX; "
                        "one of them links the resource DLL")
  endif()
  if(NOT "RC" IN_LIST languages)
    message(FATAL_ERROR "kel_resmgr_resource_library(${target}): the project does not enable RC (the "
                        "resource compiler); add it to project(... LANGUAGES ...)")
  endif()
  get_filename_component(rc ${ARG_RC} ABSOLUTE)
  get_filename_component(rcDir ${rc} DIRECTORY)
  get_filename_component(stem ${ARG_NAME} NAME_WLE)
  set(source ${rc})
  if(ARG_LANGUAGE)
    # A LANGUAGE statement ahead of the file's own text: its tables and blocks
    # take it, up to a LANGUAGE statement of the file's own. (windres's
    # --language would do the same, but CMake hands no target flags to it.)
    math(EXPR primary "${ARG_LANGUAGE} & 0x3FF" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR sub "${ARG_LANGUAGE} >> 10" OUTPUT_FORMAT HEXADECIMAL)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}-language/${stem}.rc)
    file(CONFIGURE OUTPUT ${source} CONTENT "LANGUAGE ${primary}, ${sub}\n#include \"${rc}\"\n" @ONLY)
    set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS ${rc})
  endif()
  add_library(${target} SHARED ${source})
  target_include_directories(${target} PRIVATE ${rcDir} ${ARG_INCLUDE_DIRS})
  if(ARG_DEPENDS)
    set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS ${ARG_DEPENDS})
  endif()
  set_target_properties(${target} PROPERTIES
    LINKER_LANGUAGE ${linker}
    PREFIX ""
    SUFFIX ".dll"
    OUTPUT_NAME ${stem}
    RUNTIME_OUTPUT_DIRECTORY ${ARG_DIRECTORY}
    # No import library beside the DLL: there is nothing to import.
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${target}-lib)
  foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES CMAKE_BUILD_TYPE)
    string(TOUPPER "${config}" config)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY_${config} ${ARG_DIRECTORY})
  endforeach()
  target_link_options(${target} PRIVATE -nostdlib -Wl,-e,__ImageBase)
endfunction()

# The base name and the output folder of module <target>'s resource DLLs:
# NAME's, or those of the first kel_resmgr_add_resource_dll call, or the
# module's output name and folder. The translation helpers put their DLLs
# beside these.
function(_kel_resmgr_module_layout target name baseOut dirOut)
  get_target_property(base ${target} KEL_RESMGR_BASE)
  if(name)
    set(base ${name})
  elseif(NOT base)
    get_target_property(base ${target} OUTPUT_NAME)
    if(NOT base)
      set(base ${target})
    endif()
  endif()
  get_target_property(dir ${target} KEL_RESMGR_FOLDER)
  if(NOT dir)
    get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  endif()
  if(NOT dir)
    if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
      set(dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    else()
      get_target_property(dir ${target} BINARY_DIR)
    endif()
  endif()
  get_target_property(known ${target} KEL_RESMGR_BASE)
  if(NOT known)
    set_target_properties(${target} PROPERTIES KEL_RESMGR_BASE ${base} KEL_RESMGR_FOLDER ${dir})
  endif()
  set(${baseOut} ${base} PARENT_SCOPE)
  set(${dirOut} ${dir} PARENT_SCOPE)
endfunction()

# kel_resmgr_add_resource_dll(<target> CULTURE <culture> RC <file.rc>
#                             [NAME <base name>] [LANGUAGE <id>] [INCLUDE_DIRS <dir>...]
#                             [DEPENDS <file>...])
#
# The resource DLL of module <target> (an executable or DLL) for one culture:
# <culture>/<base name>Res.dll in <target>'s output folder, where the manager
# looks for it when the module registers by its own path. <base name> is the
# module's output name unless NAME gives another. Building <target> builds it;
# kel_resmgr_install(<target>) installs it. The .rc needs no LANGUAGE
# statement: its tables get the culture's language (LANGUAGE <id> gives it
# for a culture the helper does not know), and a LANGUAGE in the file wins.
function(kel_resmgr_add_resource_dll target)
  cmake_parse_arguments(ARG "" "CULTURE;RC;NAME;LANGUAGE" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT TARGET ${target} OR NOT ARG_CULTURE OR NOT ARG_RC)
    message(FATAL_ERROR "kel_resmgr_add_resource_dll(${target}): an existing target, CULTURE and RC are required")
  endif()
  if(NOT ARG_CULTURE MATCHES "^[A-Za-z0-9_-]+$")
    message(FATAL_ERROR "kel_resmgr_add_resource_dll(${target}): '${ARG_CULTURE}' is not a culture name")
  endif()
  _kel_resmgr_module_layout(${target} "${ARG_NAME}" base dir)
  set(language ${ARG_LANGUAGE})
  if(NOT language)
    kel_resmgr_culture_langid(${ARG_CULTURE} language)
    if(NOT language)
      message(WARNING "kel_resmgr_add_resource_dll(${target}): no language id known for ${ARG_CULTURE}: its "
                      ".rc needs a LANGUAGE statement, or pass LANGUAGE <id>")
    endif()
  endif()
  set(resTarget ${target}_Res_${ARG_CULTURE})
  string(MAKE_C_IDENTIFIER ${resTarget} resTarget)
  kel_resmgr_resource_library(${resTarget} RC ${ARG_RC} DIRECTORY ${dir}/${ARG_CULTURE} NAME ${base}Res.dll
    LANGUAGE ${language} INCLUDE_DIRS ${ARG_INCLUDE_DIRS} DEPENDS ${ARG_DEPENDS})
  add_dependencies(${target} ${resTarget})
  set_property(TARGET ${target} APPEND PROPERTY KEL_RESMGR_RESOURCE_DLLS "${ARG_CULTURE}|${resTarget}")
endfunction()
