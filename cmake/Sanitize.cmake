# Instrumented builds, each in a build directory of its own.
#   FLYOVER_SANITIZE  AddressSanitizer and UndefinedBehaviorSanitizer on every target; the first
#                     finding ends the process.
#   FLYOVER_FUZZ      the libFuzzer target in tests/render/fuzz (Clang only); every target is built with
#                     coverage instrumentation for it.
option(FLYOVER_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(FLYOVER_FUZZ "Build the libFuzzer target (Clang)" OFF)

if(FLYOVER_SANITIZE)
    if(WIN32)
        message(FATAL_ERROR "FLYOVER_SANITIZE needs a native Linux build: mingw-w64 has no sanitizers")
    endif()
    set(flyover_sanitize_options
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(flyover_flags INTERFACE ${flyover_sanitize_options})
    target_link_options(flyover_flags INTERFACE ${flyover_sanitize_options})
endif()

if(FLYOVER_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "FLYOVER_FUZZ needs Clang (configure with CMAKE_CXX_COMPILER=clang++)")
    endif()
    target_compile_options(flyover_flags INTERFACE -fsanitize=fuzzer-no-link)
    target_link_options(flyover_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
