# Compiler settings shared by every target. The frames are defined by exact IEEE arithmetic, so
# nothing here may let the compiler reassociate, contract or approximate floating point.
add_library(flyover_flags INTERFACE)
target_compile_features(flyover_flags INTERFACE cxx_std_20)
target_compile_options(flyover_flags INTERFACE
    -ffp-contract=off   # a fused multiply-add would skip a rounding
    -fno-math-errno     # lets lrint/llrintl become one instruction instead of a libm call
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
# x86 (32 or 64 bits): SSE2 and the x87 unit with its 80-bit long double. NOTE: Emscripten names
# its processor x86, but WebAssembly has neither.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$" AND NOT EMSCRIPTEN)
    set(FLYOVER_X86 ON)
else()
    set(FLYOVER_X86 OFF)
endif()
# The other processor families a march may be written for, each a gate of its own like FLYOVER_X86
# (render/CMakeLists.txt): 64-bit ARM, whose NEON every such processor has, and WebAssembly, whose
# 128-bit SIMD every WebAssembly build compiles for (cmake/Emscripten.cmake). NOTE: an engine
# without that SIMD refuses the whole module rather than one function, so a march for it runs
# wherever the module loads.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$" AND NOT EMSCRIPTEN)
    set(FLYOVER_ARM64 ON)
else()
    set(FLYOVER_ARM64 OFF)
endif()
if(EMSCRIPTEN)
    set(FLYOVER_WASM_SIMD ON)
else()
    set(FLYOVER_WASM_SIMD OFF)
endif()
if(FLYOVER_X86 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    # NOTE: 32-bit x86 would otherwise compute float and double on the x87 stack with excess
    # precision; SSE2 gives the same roundings as x86-64, and long double stays x87 80-bit.
    target_compile_options(flyover_flags INTERFACE -msse2 -mfpmath=sse)
endif()
if(FLYOVER_WERROR)
    target_compile_options(flyover_flags INTERFACE -Werror)
endif()
