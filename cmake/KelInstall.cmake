# cmake --install: the three DLLs with the culture folders of KelResMgrRes.dll
# and kelrm.exe in bin/, the public headers in include/, the import libraries
# in lib/, and the package (find_package(KelResMgr CONFIG)) with its helpers
# in lib/cmake/KelResMgr/.
include(CMakePackageConfigHelpers)

set(KEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KelResMgr)

set(kel_install_targets KelFramework KelSystemTools KelResMgr)
if(TARGET kelrm)
  list(APPEND kel_install_targets kelrm)
endif()
install(TARGETS ${kel_install_targets} EXPORT KelResMgrTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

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
  Src/include/KelPlatform.h)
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
  list(TRANSFORM KEL_PUBLIC_HEADERS_${module} PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  install(FILES ${files} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${module})
endforeach()

install(EXPORT KelResMgrTargets NAMESPACE KelResMgr:: FILE KelResMgrTargets.cmake DESTINATION ${KEL_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/KelResMgrConfig.cmake.in
  ${CMAKE_BINARY_DIR}/KelResMgrConfig.cmake
  INSTALL_DESTINATION ${KEL_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelResMgrConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KelResMgrConfig.cmake ${CMAKE_BINARY_DIR}/KelResMgrConfigVersion.cmake
  ${CMAKE_SOURCE_DIR}/cmake/KelResMgrResourceDll.cmake ${CMAKE_SOURCE_DIR}/cmake/KelResMgrHelpers.cmake
  ${CMAKE_SOURCE_DIR}/cmake/KelResMgrRunTool.cmake
  DESTINATION ${KEL_INSTALL_CMAKEDIR})
