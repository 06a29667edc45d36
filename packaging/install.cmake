# Installation and the Debian package: both programs, the desktop entry, the icon, the MIME types
# the desktop opens with trovoplotter, the AppStream metadata and the package's documents.
# `cmake --install` puts them under CMAKE_INSTALL_PREFIX (/usr/local unless chosen), `cpack -G DEB`
# builds a package of the same files under /usr (Debian packages must not use /usr/local).
include(GNUInstallDirs)

set(TROVO_APP_ID io.github.trovoplotter.trovoplotter)
set(TROVO_PACKAGE_MAINTAINER "trovoplotter developers <trovoplotter@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")

# Debian's permissions whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS trovoplotter trovo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(packaging_dir ${CMAKE_CURRENT_LIST_DIR})
install(FILES ${packaging_dir}/${TROVO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_dir}/${TROVO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${packaging_dir}/${TROVO_APP_ID}.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${packaging_dir}/${TROVO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# A plain installation refreshes the desktop's caches of MIME types and of applications per type,
# so that the file types work at once. A staged one (DESTDIR, as cpack makes) leaves that to the
# package's installer, whose triggers do it.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    find_program(update_mime_database update-mime-database)
    find_program(update_desktop_database update-desktop-database)
    if(update_mime_database)
      execute_process(COMMAND ${update_mime_database} "${CMAKE_INSTALL_PREFIX}/share/mime")
    endif()
    if(update_desktop_database)
      execute_process(COMMAND ${update_desktop_database} -q
                              "${CMAKE_INSTALL_PREFIX}/share/applications")
    endif()
  endif()
]])

# Generated documents go here; Debian wants them compressed at the highest level and without a
# time stamp.
set(packaging_build_dir ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_build_dir})
set(debian_changelog ${packaging_build_dir}/changelog.Debian.gz)
add_custom_command(OUTPUT ${debian_changelog}
                   COMMAND gzip -9nc ${packaging_dir}/debian/changelog > ${debian_changelog}
                   DEPENDS ${packaging_dir}/debian/changelog
                   COMMENT "Compressing the Debian changelog")
add_custom_target(trovo_debian_changelog ALL DEPENDS ${debian_changelog})
install(FILES ${packaging_dir}/debian/copyright ${debian_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages made from each program's --help, so they say what the program says. Sanitizer
# builds are never installed and would run the programs under ASan at build time: none there.
find_program(HELP2MAN_PROGRAM help2man)
if(NOT TROVO_SANITIZE)
  if(NOT HELP2MAN_PROGRAM)
    message(WARNING "help2man not found: no manual pages (scripts/setup installs help2man)")
  else()
    set(trovoplotter_man_name "decode CAN bus logs and plot their signals")
    set(trovo_man_name "dump, decode and export CAN logs without a window")
    foreach(program trovoplotter trovo)
      set(page ${packaging_build_dir}/${program}.1)
      add_custom_command(OUTPUT ${page}.gz
                         COMMAND ${HELP2MAN_PROGRAM} --no-info --name ${${program}_man_name}
                                 --output ${page} $<TARGET_FILE:${program}>
                         COMMAND gzip -9nf ${page}
                         DEPENDS ${program}
                         COMMENT "Writing the manual page of ${program}"
                         VERBATIM)
      add_custom_target(${program}_man_page ALL DEPENDS ${page}.gz)
      install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trovoplotter)
set(CPACK_PACKAGE_VENDOR "The trovoplotter developers")
set(CPACK_PACKAGE_CONTACT "${TROVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decode CAN bus logs and plot their signals")
# Debian shows the description as written: lines under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "trovoplotter loads a CAN database (DBC) and CAN logs (Vector ASC and BLF,
ASAM MDF 4, PEAK traces, candump logs), decodes every frame on all cores and
plots any signal with one click, on stacked plots with one linked time axis.
It reads J1939 parameter groups per source address and captures live from a
Linux SocketCAN interface. The trovo command dumps, decodes and exports
without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read by path at run time, so no library dependency names it: without it Δ and Greek show as "?".
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The installation as the desktop sees it, then the package (check-install says what each
# checks). Once per build that scripts/test makes: the sanitizer build adds nothing here.
if(NOT TROVO_SANITIZE)
  add_test(NAME install_tree
           COMMAND ${packaging_dir}/check-install tree ${CMAKE_BINARY_DIR} ${CMAKE_INSTALL_PREFIX}
                   ${PROJECT_VERSION})
  add_test(NAME install_deb COMMAND ${packaging_dir}/check-install deb ${CMAKE_BINARY_DIR})
  # Both install from the same build tree, which records each installation in it.
  set_tests_properties(install_tree install_deb PROPERTIES
                       ENVIRONMENT "CMAKE=${CMAKE_COMMAND};CPACK=${CMAKE_CPACK_COMMAND}"
                       RESOURCE_LOCK trovo_install TIMEOUT 300)
endif()
