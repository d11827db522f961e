# What `cmake --install` puts in place: the libraries, their headers under include/brevix/,
# the brevix tool, the resource compiler, and the package configuration for find_package(Brevix).
include(CMakePackageConfigHelpers)

set(BREVIX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Brevix)

# Installed programs and libraries find the libraries beside them wherever the tree is put.
file(RELATIVE_PATH brevix_bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
set_target_properties(vcl brevix PROPERTIES INSTALL_RPATH "$ORIGIN")

set(brevix_exported vcl brevix)
if(TARGET brevix-rc)
  list(APPEND brevix_exported brevix-rc)
  set_target_properties(brevix-rc PROPERTIES INSTALL_RPATH "$ORIGIN/${brevix_bin_to_lib}")
endif()
install(TARGETS ${brevix_exported} EXPORT BrevixTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(tool brevix-cli brevix-db)
  if(TARGET ${tool})
    set_target_properties(${tool} PROPERTIES INSTALL_RPATH "$ORIGIN/${brevix_bin_to_lib}")
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Only the headers an application includes: the platform layer, and the component with
# its types and errors. The engine's, the coders' and the archive code's headers are
# internals. Headers keep their folders, so
# "core/Brevix.h" includes the same way as in the source tree.
# In vcl, vcldb, vclui and db a header is installed unless its name ends in _p.h: those are the
# libraries' internals (Qt conversions, SQLite statements, blob formats, RTF coding), which
# an application never includes and which may need headers an application does not have.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/vcl/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brevix/vcl
  FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE)
set(brevix_public_headers Brevix.h Errors.h Export.h Types.h)
list(TRANSFORM brevix_public_headers PREPEND ${PROJECT_SOURCE_DIR}/core/)
install(FILES ${brevix_public_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brevix/core)

install(EXPORT BrevixTargets NAMESPACE Brevix:: DESTINATION ${BREVIX_PACKAGE_DIR})

# The database side: data access, graphics and controls, and brevixdb, which carries its
# own build of the compression code. A separate export set, so an application of the
# compression library alone does not need Qt; a build without it installs none of it.
set(brevix_db_side "")
foreach(library vcldb vclui brevixdb)
  if(TARGET ${library})
    list(APPEND brevix_db_side ${library})
  endif()
endforeach()
if(brevix_db_side)
  set_target_properties(${brevix_db_side} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${brevix_db_side} EXPORT BrevixDbTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  list(TRANSFORM brevix_db_side REPLACE "^brevixdb$" "db" OUTPUT_VARIABLE brevix_db_areas)
  foreach(area ${brevix_db_areas})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${area}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brevix/${area}
      FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE PATTERN "palette" EXCLUDE)
  endforeach()
  install(EXPORT BrevixDbTargets NAMESPACE Brevix:: DESTINATION ${BREVIX_PACKAGE_DIR})
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/BrevixConfig.cmake.in
  ${PROJECT_BINARY_DIR}/BrevixConfig.cmake
  INSTALL_DESTINATION ${BREVIX_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/BrevixConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
set(brevix_package_files ${PROJECT_BINARY_DIR}/BrevixConfig.cmake ${PROJECT_BINARY_DIR}/BrevixConfigVersion.cmake)
if(EXISTS ${PROJECT_SOURCE_DIR}/cmake/BrevixResources.cmake)
  list(APPEND brevix_package_files ${PROJECT_SOURCE_DIR}/cmake/BrevixResources.cmake)
endif()
install(FILES ${brevix_package_files} DESTINATION ${BREVIX_PACKAGE_DIR})
