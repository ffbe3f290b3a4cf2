# Compile flags shared by every target of the project.
add_library(norvix_flags INTERFACE)
target_compile_options(norvix_flags INTERFACE -Wall -Wextra -Werror)
target_compile_definitions(norvix_flags INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(NORVIX_SANITIZE)
    target_compile_options(norvix_flags INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(norvix_flags INTERFACE -fsanitize=address,undefined)
endif()
if(NORVIX_FUZZ)
    # Coverage for libFuzzer in every library the fuzzers link.
    target_compile_options(norvix_flags INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(norvix_flags INTERFACE -fsanitize=address,undefined)
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    # What administrators run, and a root helper among it: Debian's hardening,
    # as dpkg-buildflags gives it with hardening=+all. Debug builds keep the
    # sanitizers instead; _FORTIFY_SOURCE needs an optimised build anyway.
    target_compile_definitions(norvix_flags INTERFACE _FORTIFY_SOURCE=2)
    target_compile_options(norvix_flags INTERFACE
        -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time
        -ffunction-sections -fdata-sections)
    # Everything is bound at start-up (now): code nobody calls is dropped, so
    # that its symbols are not looked up either, and no library is loaded
    # that nothing uses.
    target_link_options(norvix_flags INTERFACE LINKER:-z,relro LINKER:-z,now LINKER:--gc-sections LINKER:--as-needed)
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
