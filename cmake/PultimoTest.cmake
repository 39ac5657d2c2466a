# The libraries that talk to a line through a POSIX pseudo-terminal: a test that links one is built
# on Unix only (its Windows forms reach the simulator through a COM port, tests/windows).
set(PULTIMO_PTY_LIBS
    "(^|;)(pseudoterminal|simulator|enginefixture|simulatedline|windowfixture|ser2netserver)(;|$)")

# pultimo_add_test(<name> SOURCES <files…> LIBS <libraries…> [SHARDS <n>])
# One Qt Test executable, registered with CTest and run on the offscreen platform. A long program
# may run as n shards (<name>_1 … <name>_n), each with every n-th of its test functions, so that
# CTest runs them side by side.
function(pultimo_add_test name)
    cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS" ${ARGN})
    if(NOT UNIX AND ARG_LIBS MATCHES "${PULTIMO_PTY_LIBS}")
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    pultimo_use_qt_headers(${name})
    if(NOT ARG_SHARDS)
        add_test(NAME ${name} COMMAND ${name})
        pultimo_isolate_test(${name})
        return()
    endif()
    foreach(shard RANGE 1 ${ARG_SHARDS})
        add_test(NAME ${name}_${shard}
                 COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/testshard.sh ${shard} ${ARG_SHARDS}
                         ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
        pultimo_isolate_test(${name}_${shard})
    endforeach()
endfunction()

# pultimo_isolate_test(<test>)
# Tests run in parallel: each gets a folder of its own as working directory, home, temporary and
# runtime folder, so that no file (a setup.cfg, a link to a port, a temporary file) is shared with
# another test or with another run.
function(pultimo_isolate_test name)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name}.home)
    file(MAKE_DIRECTORY ${folder}/runtime)
    # Open to other users (a test may drop root's rights), the runtime folder private as Qt wants.
    file(CHMOD ${folder} DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(CHMOD ${folder}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set_tests_properties(${name} PROPERTIES
        WORKING_DIRECTORY ${folder}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;HOME=${folder};TMPDIR=${folder};XDG_RUNTIME_DIR=${folder}/runtime;XDG_CONFIG_HOME=${folder}/.config;XDG_DATA_HOME=${folder}/.local/share;XDG_CACHE_HOME=${folder}/.cache"
        TIMEOUT 600)
endfunction()
