# cmake --install: the three DLLs with the culture folders of KelResMgrRes.dll
# in bin/, the headers in include/, the import libraries in lib/, and the
# package (find_package(KelResMgr CONFIG)) in lib/cmake/KelResMgr/.
include(CMakePackageConfigHelpers)

set(KEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KelResMgr)

install(TARGETS KelFramework KelSystemTools KelResMgr EXPORT KelResMgrTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

# Resource-only DLLs: the file alone, in its culture folder.
foreach(culture IN LISTS KEL_OWN_RESOURCE_CULTURES)
  install(FILES $<TARGET_FILE:KelResMgrRes_${culture}> DESTINATION ${CMAKE_INSTALL_BINDIR}/${culture})
endforeach()

# Headers, one flat folder per module (the targets' install include folders).
file(GLOB_RECURSE KEL_INSTALL_SRC_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Src/*.h)
list(FILTER KEL_INSTALL_SRC_HEADERS EXCLUDE REGEX "(Internal|KelRmCheck)\\.h$")
install(FILES ${KEL_INSTALL_SRC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/KelResMgr)
file(GLOB KEL_INSTALL_FW_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Framework/include/*.h)
install(FILES ${KEL_INSTALL_FW_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/KelFramework)
file(GLOB KEL_INSTALL_ST_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/SystemTools/include/*.h)
install(FILES ${KEL_INSTALL_ST_HEADERS} ${CMAKE_SOURCE_DIR}/Src/SupportLib/KelSupportLib.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/KelSystemTools)

install(EXPORT KelResMgrTargets NAMESPACE KelResMgr:: FILE KelResMgrTargets.cmake DESTINATION ${KEL_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/KelResMgrConfig.cmake.in
  ${CMAKE_BINARY_DIR}/KelResMgrConfig.cmake
  INSTALL_DESTINATION ${KEL_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelResMgrConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KelResMgrConfig.cmake ${CMAKE_BINARY_DIR}/KelResMgrConfigVersion.cmake
  DESTINATION ${KEL_INSTALL_CMAKEDIR})
