# cmake --install: the three DLLs with the culture folders of KelResMgrRes.dll
# and kelrm.exe in bin/, the public headers in include/, the import libraries
# in lib/, the package (find_package(KelResMgr CONFIG)) with its helpers in
# lib/cmake/KelResMgr/, KelResMgr.pc in lib/pkgconfig/, and in
# share/KelResMgr/ the toolchain files, the Wine runner and kelrm's launcher.
# A Debug build installs beside a release one: its binaries and import
# libraries end in d, and each configuration's targets file names its own.
include(CMakePackageConfigHelpers)

set(KEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KelResMgr)
set(KEL_INSTALL_SHAREDIR ${CMAKE_INSTALL_DATADIR}/KelResMgr)

set(kel_install_targets KelFramework KelSystemTools KelResMgr)
if(TARGET kelrm)
  list(APPEND kel_install_targets kelrm)
endif()

# Every binary of the package: a d for Debug, a version resource (a module
# of its own folder may call kel_package_binary itself).
set(KEL_VERSIONED_BINARIES
  "KelFramework|KelResMgr application framework"
  "KelSystemTools|KelResMgr support library"
  "KelResMgr|KelResMgr resource manager"
  "kelrm|KelResMgr resource DLL tool"
  "KelResMgrC|KelResMgr C interface")
foreach(entry IN LISTS KEL_VERSIONED_BINARIES)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 target)
  list(GET entry 1 description)
  if(TARGET ${target})
    kel_package_binary(${target} DESCRIPTION "${description}")
  endif()
endforeach()
target_include_directories(KelResMgr PUBLIC $<BUILD_INTERFACE:${KEL_GENERATED_INCLUDE_DIR}>)

install(TARGETS ${kel_install_targets} EXPORT KelResMgrTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The installed binaries keep only what they run with: their DWARF moves to
# <file>.debug beside them, which a debugger finds through the gnu-debuglink.
# Here, after every folder's install rules: the C interface installs its DLL
# from its own folder.
find_program(KEL_OBJCOPY NAMES ${KEL_MINGW_PREFIX}-objcopy x86_64-w64-mingw32-objcopy)
if(NOT KEL_OBJCOPY)
  set(KEL_OBJCOPY ${CMAKE_OBJCOPY})
endif()
foreach(target IN LISTS kel_install_targets ITEMS KelResMgrC)
  if(NOT TARGET ${target})
    continue()
  endif()
  install(CODE "set(KEL_OBJCOPY \"${KEL_OBJCOPY}\")
set(KEL_OBJDUMP \"${CMAKE_OBJDUMP}\")
set(KEL_FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\")
include(\"${CMAKE_CURRENT_LIST_DIR}/KelSplitDebug.cmake\")")
endforeach()

# Resource-only DLLs: the file alone, in its culture folder.
foreach(culture IN LISTS KEL_OWN_RESOURCE_CULTURES)
  install(FILES $<TARGET_FILE:KelResMgrRes_${culture}> DESTINATION ${CMAKE_INSTALL_BINDIR}/${culture})
endforeach()

# The public headers, named one by one: what a client may include, and only
# that (a new header stays internal until it is listed here). Every
# declaration in them is exported; Tests/Package proves it.
set(KEL_PUBLIC_HEADERS_KelResMgr
  Src/include/KelResMgr.h
  Src/include/KelRmCString.h
  Src/include/KelRmCStringCollections.h
  Src/include/KelRmCStringSerialize.h
  Src/include/KelRmOwnErrors.h
  Src/include/KelResMgrMain.h
  Src/include/KelRmResourceManager.h
  Src/include/KelIncrementingString.h
  Src/include/KelRegistryAccess.h
  Src/include/KelRegistryWriteAccess.h
  Src/include/KelRegistryDeleteAccess.h
  Src/include/KelPlatform.h
  generated/include/KelResMgrVersion.h)
set(KEL_PUBLIC_HEADERS_KelSystemTools
  SystemTools/include/KelSupportLib.h
  SystemTools/include/KelSystemToolsExtras.h)
set(KEL_PUBLIC_HEADERS_KelFramework
  Framework/include/KelFramework.h
  Framework/include/KelFrameworkArchive.h
  Framework/include/KelFrameworkConfig.h
  Framework/include/KelFrameworkElements.h
  Framework/include/KelFrameworkException.h
  Framework/include/KelFrameworkFile.h
  Framework/include/KelFrameworkMap.h
  Framework/include/KelFrameworkMemFile.h
  Framework/include/KelFrameworkModuleState.h
  Framework/include/KelFrameworkString.h
  Framework/include/KelFrameworkTextSearch.h)
# Headers, one flat folder per module (the targets' install include folders).
foreach(module KelResMgr KelSystemTools KelFramework)
  set(files)
  foreach(file IN LISTS KEL_PUBLIC_HEADERS_${module})
    if(file MATCHES "^generated/")
      list(APPEND files ${CMAKE_BINARY_DIR}/${file})
    else()
      list(APPEND files ${CMAKE_SOURCE_DIR}/${file})
    endif()
  endforeach()
  install(FILES ${files} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${module})
endforeach()

install(EXPORT KelResMgrTargets NAMESPACE KelResMgr:: FILE KelResMgrTargets.cmake DESTINATION ${KEL_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/KelResMgrConfig.cmake.in
  ${CMAKE_BINARY_DIR}/KelResMgrConfig.cmake
  INSTALL_DESTINATION ${KEL_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_BINDIR KEL_INSTALL_SHAREDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelResMgrConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KelResMgrConfig.cmake ${CMAKE_BINARY_DIR}/KelResMgrConfigVersion.cmake
  ${CMAKE_SOURCE_DIR}/cmake/KelResMgrResourceDll.cmake ${CMAKE_SOURCE_DIR}/cmake/KelResMgrCultures.cmake
  ${CMAKE_SOURCE_DIR}/cmake/KelResMgrHelpers.cmake
  ${CMAKE_SOURCE_DIR}/cmake/KelResMgrRunTool.cmake ${CMAKE_SOURCE_DIR}/cmake/KelResMgrDeployRuntime.cmake
  DESTINATION ${KEL_INSTALL_CMAKEDIR})

# What a client needs beside the package on a Linux machine: the toolchain
# files (the same relative layout as in the repository, so that the runner is
# found beside them) and, for build steps, a launcher per kelrm build that
# runs it through the runner.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake ${CMAKE_SOURCE_DIR}/cmake/clang-mingw-w64-x86_64.cmake
  ${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64-common.cmake DESTINATION ${KEL_INSTALL_SHAREDIR}/cmake)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/wine DESTINATION ${KEL_INSTALL_SHAREDIR}/scripts)
# Each configuration installs its own: kelrmd and KelResMgrd.pc for Debug.
set(KEL_DEBUG_OR_RELEASE "$<IF:$<CONFIG:Debug>,d,>")
if(TARGET kelrm)
  file(RELATIVE_PATH KEL_LAUNCHER_TO_BIN ${CMAKE_INSTALL_PREFIX}/${KEL_INSTALL_SHAREDIR}/bin
       ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
  foreach(name kelrm kelrmd)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/KelRmLauncher.sh.in ${CMAKE_BINARY_DIR}/generated/bin/${name} @ONLY)
  endforeach()
  install(PROGRAMS ${CMAKE_BINARY_DIR}/generated/bin/kelrm${KEL_DEBUG_OR_RELEASE}
    DESTINATION ${KEL_INSTALL_SHAREDIR}/bin)
endif()

# pkg-config, for builds without CMake. The flags are those the imported
# targets carry; KelResMgrC.pc is the C interface's.
set(kel_pc_files KelResMgr)
if(TARGET KelResMgrC)
  list(APPEND kel_pc_files KelResMgrC)
endif()
foreach(pc IN LISTS kel_pc_files)
  foreach(KEL_PC_POSTFIX "" d)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/${pc}.pc.in ${CMAKE_BINARY_DIR}/generated/${pc}${KEL_PC_POSTFIX}.pc @ONLY)
  endforeach()
  install(FILES ${CMAKE_BINARY_DIR}/generated/${pc}${KEL_DEBUG_OR_RELEASE}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# What a packager ships beside the package: the usage text (what to
# find_package, the targets, the helpers) and, when the repository has one,
# the license text.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/usage DESTINATION ${KEL_INSTALL_SHAREDIR})
foreach(license LICENSE LICENSE.txt LICENSE.md COPYING)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${license})
    install(FILES ${CMAKE_SOURCE_DIR}/${license} DESTINATION ${KEL_INSTALL_SHAREDIR} RENAME copyright)
    break()
  endif()
endforeach()
