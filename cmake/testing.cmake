# norvix_add_test(<name> SOURCES <files...> LIBS <libraries...>)
# Builds one Qt Test program and registers it with CTest. Every run happens in a
# fresh sandbox (scripts/sandbox-run): its own ODBC files, registry store,
# settings, home and current folder, and the offscreen platform.
enable_testing()

function(norvix_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE norvix_flags Qt6::Test testsupport ${T_LIBS})
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/sandbox-run $<TARGET_FILE:${name}>)
endfunction()
