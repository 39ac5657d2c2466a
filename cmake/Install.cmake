# Where and how files are installed. Included before the targets, whose folders add their own
# install rules.
# A Windows program lies at the top of its folder, with the DLLs it loads beside it.
if(WIN32)
    set(CMAKE_INSTALL_BINDIR .)
endif()
include(GNUInstallDirs)

# The installed folders do not depend on the umask of whoever builds the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# pultimo_gzip(<source> <target>): compressed when configuring, the way Debian wants manual pages
# and changelogs: maximum compression, no name or time stamp in the header.
function(pultimo_gzip source target)
    execute_process(COMMAND gzip -9 -n -c ${source} OUTPUT_FILE ${target}
                    COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# pultimo_install_man_page(<page.1>): a manual page of section 1, with the project's version in its
# header.
function(pultimo_install_man_page page)
    get_filename_component(name ${page} NAME)
    configure_file(${page} ${CMAKE_CURRENT_BINARY_DIR}/${name} @ONLY)
    pultimo_gzip(${CMAKE_CURRENT_BINARY_DIR}/${name} ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
