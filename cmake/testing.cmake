# norvix_add_test(<name> [ODBC] SOURCES <files...> LIBS <libraries...>)
# Builds one Qt Test program and registers it with CTest. Every run happens in a
# fresh sandbox (scripts/sandbox-run): its own ODBC files, registry store,
# settings, home and current folder, and the offscreen platform.
# ODBC: the test loads ODBC drivers, whose own leaks are not ours to report:
# their stacks are unwound in full so that the suppressions find them.
enable_testing()

# norvix_sandboxed(<test>): the test's sandbox lies below the build tree, not
# below a sticky folder such as /tmp, where root refuses the driver files a
# test puts in it.
function(norvix_sandboxed name)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "NORVIX_SANDBOXES=${CMAKE_BINARY_DIR}/sandboxes")
endfunction()

function(norvix_add_test name)
    cmake_parse_arguments(T "ODBC" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE norvix_flags Qt6::Test testsupport ${T_LIBS})
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/sandbox-run $<TARGET_FILE:${name}>)
    norvix_sandboxed(${name})
    # The windows' and norvixctl's layered check runs its driver loads and
    # connects in this child.
    add_dependencies(${name} norvix-odbc-probe)
    set(modifications "LSAN_OPTIONS=path_list_append:suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp")
    if(T_ODBC)
        # Suppressing by library needs whole stacks through the drivers' frames.
        list(APPEND modifications "ASAN_OPTIONS=path_list_append:fast_unwind_on_malloc=0")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "${modifications}")
endfunction()

# norvix_use_fake_driver(<test>): the test can load the stand-in driver of
# tests/support and give it the functions it looks for.
function(norvix_use_fake_driver name)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    target_compile_definitions(${name} PRIVATE FAKE_ODBC_DRIVER="$<TARGET_FILE:fake_odbc_driver>")
    add_dependencies(${name} fake_odbc_driver)
endfunction()
