# Installing the command-line program, and the Debian package that scripts/package builds with
# CPack. Included last, once every target is known.

if(TARGET pultimo-cli)
    install(TARGETS pultimo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The programs the package holds: scripts/package builds only these, not the tests.
add_custom_target(packaged-programs)
foreach(program pultimo pultimo-cli indicator-sim)
    if(TARGET ${program})
        add_dependencies(packaged-programs ${program})
    endif()
endforeach()

set(PULTIMO_PACKAGE_MAINTAINER "Pultimo <info@pultimo.ru>"
    CACHE STRING "Maintainer of the Debian package: Name <address>")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # Debian wants a copyright file and a changelog in the package's documentation folder.
    set(docdir ${CMAKE_INSTALL_DATADIR}/doc/pultimo)
    # Follows SOURCE_DATE_EPOCH when it is set, so that the package can be rebuilt identically.
    string(TIMESTAMP PULTIMO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    configure_file(data/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright @ONLY)
    configure_file(data/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
    pultimo_gzip(${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
                 ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright
                  ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
            DESTINATION ${docdir})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pultimo)
set(CPACK_PACKAGE_VENDOR Pultimo)
set(CPACK_PACKAGE_CONTACT ${PULTIMO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for digital panel indicators on RS-485")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Pultimo-485 reads and sets up digital panel indicators on an RS-485 line, in\n"
    "their native protocol or in Modbus RTU: live readings on seven-segment digits,\n"
    "every setting of the device, the search for its address and protocol.\n"
    "\n"
    "The package also holds indicator-sim, a simulated indicator on a\n"
    "pseudo-terminal, to try the tool without an instrument.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE http://pultimo.ru)
# Dependencies come from the libraries the programs link, as dpkg-shlibdeps finds them, and from
# the Qt plug-ins the window loads at run time, which it cannot see: the SVG one draws the icons.
# Qt's own Russian texts (dialog buttons) are loaded at run time too.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n")
include(CPack)
