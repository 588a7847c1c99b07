# Compiler flags shared by every target of the project.
add_library(orbrail_options INTERFACE)
target_compile_options(orbrail_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wimplicit-fallthrough)
if(ORBRAIL_WERROR)
    target_compile_options(orbrail_options INTERFACE -Werror)
endif()
if(ORBRAIL_SANITIZE)
    target_compile_options(orbrail_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(orbrail_options INTERFACE -fsanitize=address,undefined)
endif()
if(ORBRAIL_FUZZ)
    # Coverage for libFuzzer in every library; the fuzz targets link the fuzzer's main.
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ORBRAIL_FUZZ needs clang (the fuzz preset picks clang++)")
    endif()
    # Clang 14 cannot emit a coroutine that carries both the coverage counters and the
    # function-type check of -fsanitize=undefined ("Cannot represent a difference across
    # sections"), so that one check is left out here. GCC, which builds the asan preset,
    # has no such check, so the fuzz build still checks all that the sanitizer build does.
    target_compile_options(orbrail_options INTERFACE -fsanitize=fuzzer-no-link
        -fno-sanitize=function)
endif()
