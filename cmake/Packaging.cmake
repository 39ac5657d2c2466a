# Installing the command-line program, and the packages that CPack makes: the Debian package
# (scripts/package) and, in the Windows build, a portable zip and an NSIS installer
# (scripts/package-windows). Included last, once every target is known.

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

set(CPACK_PACKAGE_NAME pultimo)
set(CPACK_PACKAGE_VENDOR Pultimo)
set(CPACK_PACKAGE_CONTACT ${PULTIMO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for digital panel indicators on RS-485")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    # Windows has no package manager to bring Qt. Beside the programs lie the DLLs they import,
    # from the kit's folder of Qt's DLLs (libsodium's and the compiler's are there too), and the
    # plug-ins Qt loads at run time, which no import table names: the window system, the Windows
    # style, the SVG icons, and TLS for an update site on https. The installed pultimo-cli.exe
    # runs without the kit (scripts/package-windows --check).
    get_target_property(qtCore Qt6::Core IMPORTED_LOCATION_RELEASE)
    get_filename_component(kitBin ${qtCore} DIRECTORY)
    foreach(dll Qt6Core Qt6Gui Qt6Widgets Qt6Network Qt6SerialPort Qt6Svg libsodium-23 libstdc++-6
                libgcc_s_seh-1 libwinpthread-1)
        install(FILES ${kitBin}/${dll}.dll DESTINATION ${CMAKE_INSTALL_BINDIR})
    endforeach()
    foreach(plugin QWindowsIntegrationPlugin QWindowsVistaStylePlugin QSvgIconPlugin QSvgPlugin
                   QSchannelBackendPlugin)
        get_target_property(type Qt6::${plugin} QT_PLUGIN_TYPE)
        install(IMPORTED_RUNTIME_ARTIFACTS Qt6::${plugin} LIBRARY DESTINATION plugins/${type})
    endforeach()
    install(FILES data/windows/qt.conf DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Qt's own Russian texts (dialog buttons). The kit has none; Debian's, of the same Qt version,
    # are the same files on every system.
    install(FILES ${QT_HOST_PATH}/share/qt6/translations/qtbase_ru.qm DESTINATION translations)
    install(DIRECTORY data/manual/ DESTINATION manual)
    install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)

    set(CPACK_GENERATOR ZIP NSIS)
    set(CPACK_PACKAGE_FILE_NAME Pultimo-485-${PROJECT_VERSION}-win64)
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/WindowsPackageNames.cmake)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Pultimo-485)
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Pultimo-485)
    set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
    # For every user, under Program Files; the update runs it again with /S over an older one.
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    # A 64-bit installer: NSIS makes 32-bit ones unless told, which a 64-bit Wine cannot run.
    set(CPACK_NSIS_DEFINES "Target amd64-unicode")
    set(CPACK_NSIS_PACKAGE_NAME Pultimo-485)
    set(CPACK_NSIS_DISPLAY_NAME Pultimo-485)
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    set(CPACK_NSIS_INSTALLED_ICON_NAME pultimo.exe)
    set(CPACK_NSIS_URL_INFO_ABOUT http://pultimo.ru)
    set(CPACK_NSIS_CONTACT ${PULTIMO_PACKAGE_MAINTAINER})
    # The Start menu's entry.
    set(CPACK_PACKAGE_EXECUTABLES pultimo Pultimo-485)
    include(CPack)
    return()
endif()

set(CPACK_GENERATOR DEB)
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Pultimo-485 reads and sets up digital panel indicators on an RS-485 line, in\n"
    "their native protocol or in Modbus RTU: live readings on seven-segment digits,\n"
    "every setting of the device, the search for its address and protocol.\n"
    "\n"
    "The package also holds indicator-sim, a simulated indicator on a\n"
    "pseudo-terminal, to try the tool without an instrument.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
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
