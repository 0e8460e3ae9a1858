# The shared library that hosts load, and its installation.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

add_library(talvo_plexa SHARED $<TARGET_OBJECTS:talvo_plexa_control>)
add_library(TalvoPlexa::talvo_plexa ALIAS talvo_plexa)
target_link_libraries(talvo_plexa PRIVATE talvo_plexa_control)
target_include_directories(talvo_plexa INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

set(exports ${PROJECT_SOURCE_DIR}/cmake/exports.map)
target_link_options(talvo_plexa PRIVATE LINKER:--version-script=${exports} LINKER:--gc-sections)
if(NOT TALVO_PLEXA_SANITIZE)
    target_link_options(talvo_plexa PRIVATE LINKER:--no-undefined)
endif()
set_target_properties(talvo_plexa PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    LINK_DEPENDS ${exports})

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/TalvoPlexa)
install(TARGETS talvo_plexa EXPORT TalvoPlexa)
install(FILES include/talvo_plexa.h TYPE INCLUDE)
install(EXPORT TalvoPlexa FILE TalvoPlexaConfig.cmake NAMESPACE TalvoPlexa:: DESTINATION ${package_dir})
write_basic_package_version_file(TalvoPlexaConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TalvoPlexaConfigVersion.cmake DESTINATION ${package_dir})

# The pkg-config file finds the header from its own place, so that an installation can be moved.
file(RELATIVE_PATH include_from_pkgconfig ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/talvo_plexa.pc.in talvo_plexa.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/talvo_plexa.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
