# Resource-only DLLs (a string table, no code, no entry point), for the
# library's own build and, installed with the package, for its clients.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/KelResMgrCultures.cmake)
# The table as one lower-case text, ";name=id;" per culture, for one regex match a lookup.
list(JOIN _KEL_RESMGR_CULTURE_LANGIDS ";" _KEL_RESMGR_CULTURE_TABLE)
string(TOLOWER ";${_KEL_RESMGR_CULTURE_TABLE};" _KEL_RESMGR_CULTURE_TABLE)

# kel_resmgr_culture_langid(<culture> <out var> [<known var>]): the language id
# of a culture (0x0407 for de-DE), compared without regard to case; for a
# culture the platform knows by name only, the id of its language (af-NA:
# af, 0x0036) when that has one. Empty when there is none. <known var> is
# TRUE when the platform knows the name at all.
function(kel_resmgr_culture_langid culture out)
  set(found "")
  set(known FALSE)
  string(TOLOWER "${culture}" wanted)
  if(wanted MATCHES "^[a-z0-9-]+$" AND _KEL_RESMGR_CULTURE_TABLE MATCHES ";${wanted}=([-0-9a-fx]+);")
    set(known TRUE)
    set(found ${CMAKE_MATCH_1})
    if(found STREQUAL "-")
      set(found "")
      string(REGEX REPLACE "-.*" "" language "${wanted}")
      if(_KEL_RESMGR_CULTURE_TABLE MATCHES ";${language}=(0x[0-9a-f]+);")
        set(found ${CMAKE_MATCH_1})
      endif()
    endif()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
  if(ARGC GREATER 2)
    set(${ARGV2} ${known} PARENT_SCOPE)
  endif()
endfunction()

# kel_resmgr_check_culture(<caller> <culture> [<language id>]): stops the
# configuration, naming <caller> and <culture>, when the platform does not know
# <culture> and no language id is given for it: a DLL in a folder of that name
# is one the culture search never looks at.
function(kel_resmgr_check_culture caller culture)
  kel_resmgr_culture_langid("${culture}" id known)
  if(known)
    return()
  endif()
  if(NOT culture MATCHES "^[A-Za-z0-9]+(-[A-Za-z0-9]+)*$")
    string(REPLACE "_" "-" hyphenated "${culture}")
    kel_resmgr_culture_langid("${hyphenated}" id known)
    set(hint "")
    if(known)
      set(hint " (culture names are written with hyphens: ${hyphenated})")
    endif()
    message(FATAL_ERROR "${caller}: '${culture}' is not a culture name${hint}")
  endif()
  if(ARGC GREATER 2 AND NOT "${ARGV2}" STREQUAL "")
    return()
  endif()
  message(FATAL_ERROR "${caller}: the platform knows no culture '${culture}' (names such as de-DE, fr-CA, zh-Hans, "
                      "qps-ploc); for a culture of your own, give its language id with LANGUAGE <id>")
endfunction()

# _kel_resmgr_is_utf8(<file> <out var>): whether every byte of <file> is
# part of a well-formed UTF-8 sequence.
function(_kel_resmgr_is_utf8 file out)
  file(READ "${file}" hex HEX)
  # Whole sequences, two hex digits a byte: ASCII, then 2-, 3- and 4-byte
  # forms without overlong or surrogate encodings. What is left is not UTF-8.
  set(tail "[89ab][0-9a-f]")
  string(REGEX REPLACE
    "([0-7][0-9a-f]|c[2-9a-f]${tail}|d[0-9a-f]${tail}|e0[ab][0-9a-f]${tail}|e[1-9abcef]${tail}${tail}|ed[89][0-9a-f]${tail}|f0[9ab][0-9a-f]${tail}${tail}|f[123]${tail}${tail}${tail}|f48[0-9a-f]${tail}${tail})"
    "" rest "${hex}")
  if(rest STREQUAL "")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# kel_resmgr_resource_library(<target> RC <file.rc> DIRECTORY <dir> NAME <file name>
#                             [OUTPUT_NAME <name>] [LANGUAGE <id>] [VERSION <a.b.c[.d]>]
#                             [DESCRIPTION <text>] [INCLUDE_DIRS <dir>...] [DEPENDS <file>...])
#
# <dir>/<file name> from one .rc file, built as an ordinary shared library so
# that the configured compiler, its target and its linker do the work, with
# whichever of C and C++ the project enables (both drivers link it alike).
# DIRECTORY and OUTPUT_NAME (the file name without .dll, NAME's by default)
# may be generator expressions; the file takes no configuration postfix.
# The .rc is compiled as UTF-8 unless it names a code page of its own
# (#pragma code_page(...)); a file that is not UTF-8 and names none stops the
# configuration (checked whenever the project is configured), where it would
# otherwise build with garbled text.
# LANGUAGE is the language id of the tables that name none. VERSION adds a
# version resource (unless the .rc has one) in the tables' language, with
# DESCRIPTION as its FileDescription when given. The
# entry point is the image base: an entry RVA of 0, which the loader reads as
# "no entry point", and a name both ld and lld accept (lld takes no "-e 0").
# DEPENDS names files the .rc includes (windres reports no dependencies).
function(kel_resmgr_resource_library target)
  cmake_parse_arguments(ARG "" "RC;DIRECTORY;NAME;OUTPUT_NAME;LANGUAGE;VERSION;DESCRIPTION" "INCLUDE_DIRS;DEPENDS"
                        ${ARGN})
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
  if(ARG_OUTPUT_NAME)
    set(stem ${ARG_OUTPUT_NAME})
  endif()
  if(NOT EXISTS ${rc})
    message(FATAL_ERROR "kel_resmgr_resource_library(${target}): no file ${rc}")
  endif()
  file(READ ${rc} text)
  set(codePage "")
  if(NOT text MATCHES "#[ \t]*pragma[ \t]+code_page")
    _kel_resmgr_is_utf8(${rc} utf8)
    if(NOT utf8)
      message(FATAL_ERROR "${rc} is not UTF-8 and names no code page: save it as UTF-8, or state its code page on "
                          "its first line (#pragma code_page(1252), for instance)")
    endif()
  endif()
  # The file as the resource compiler sees it: UTF-8 (its own pragma still
  # switches), the culture's language for tables that name none (windres's
  # --language would do that, but CMake hands no target flags to it), and a
  # version resource. The pragma is the compiler's, so only the .rc's own
  # text is read in that code page.
  set(wrapper "#pragma code_page(65001)\n")
  if(ARG_LANGUAGE)
    math(EXPR primary "${ARG_LANGUAGE} & 0x3FF" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR sub "${ARG_LANGUAGE} >> 10" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND wrapper "LANGUAGE ${primary}, ${sub}\n")
  endif()
  string(APPEND wrapper "#include \"${rc}\"\n")
  if(ARG_VERSION AND NOT text MATCHES "VERSIONINFO")
    if(NOT ARG_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
      message(FATAL_ERROR "kel_resmgr_resource_library(${target}): VERSION is a.b.c or a.b.c.d, not '${ARG_VERSION}'")
    endif()
    string(REPLACE "." ";" parts "${ARG_VERSION}.0.0.0")
    list(SUBLIST parts 0 4 parts)
    list(JOIN parts "," numbers)
    set(language 0x0409)
    if(ARG_LANGUAGE)
      math(EXPR language "${ARG_LANGUAGE}" OUTPUT_FORMAT HEXADECIMAL)
    endif()
    string(REGEX REPLACE "^0x" "" hexLanguage "${language}")
    string(REGEX MATCH "....$" hexLanguage "000${hexLanguage}")
    string(TOUPPER "${hexLanguage}" hexLanguage)
    # A description is a text to translate (the translators' files carry
    # it): only when the caller gives one.
    set(description "")
    if(ARG_DESCRIPTION)
      string(REPLACE "\"" "\"\"" description "${ARG_DESCRIPTION}")
      set(description "      VALUE \"FileDescription\", \"${description}\"\n")
    endif()
    string(APPEND wrapper "
1 VERSIONINFO
FILEVERSION ${numbers}
PRODUCTVERSION ${numbers}
FILEFLAGSMASK 0x3F
FILEFLAGS 0x0
FILEOS 0x40004
FILETYPE 0x2
FILESUBTYPE 0
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"${hexLanguage}04B0\"
    BEGIN
${description}      VALUE \"FileVersion\", \"${ARG_VERSION}\"
      VALUE \"OriginalFilename\", \"${ARG_NAME}\"
      VALUE \"ProductVersion\", \"${ARG_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", ${language}, 1200
  END
END
")
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}-rc/${target}.rc)
  file(CONFIGURE OUTPUT ${source} CONTENT "${wrapper}" @ONLY)
  set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS ${rc})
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
    DEBUG_POSTFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${ARG_DIRECTORY}
    # No import library beside the DLL: there is nothing to import.
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${target}-lib)
  foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES CMAKE_BUILD_TYPE)
    string(TOUPPER "${config}" config)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY_${config} ${ARG_DIRECTORY}
                                               ${config}_POSTFIX "")
  endforeach()
  # No C runtime, no start files, no default libraries: nothing to run.
  target_link_options(${target} PRIVATE -nostdlib -Wl,-e,__ImageBase)
endfunction()
