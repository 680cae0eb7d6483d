# The WebAssembly build, configured with `emcmake cmake -S . -B build-wasm`. Every program here is
# a node program reading and writing the host's files, except the modules that set the target
# property FLYOVER_WEB_MODULE (the page's, in app/, and the scene timer, in bench/).
if(NOT EMSCRIPTEN)
    return()
endif()

# NOTE: emcc runs its JS optimizer under node at link time, and that script needs acorn, which
# Debian ships as node-acorn outside node's default module path.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# Every compile, GoogleTest's included: no contraction, and SIMD128 for the vectorizer. The long
# double here is IEEE binary128, so nothing may take the x87 path.
add_compile_options(-ffp-contract=off -msimd128
                    "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/wasm/bit_cast.h")

# Node programs (unless a target sets FLYOVER_WEB_MODULE): the host's file system (NODERAWFS),
# the exit code returned to node, and a heap that grows as needed.
# NOTE: node 20 has a global fetch(), which the generated loader would use on the .wasm file's
# path and fail; synchronous compilation reads the file from disk instead.
set(flyover_node_link
    -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0
    -sALLOW_MEMORY_GROWTH=1)
add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:FLYOVER_WEB_MODULE>>>:${flyover_node_link}>")
add_link_options(-O3)

# CTest runs the test programs and the tools under node.
# NOTE: emcmake passes an emulator with a threads flag on the command line; this build has no
# threads, so node runs the programs as they are.
find_program(FLYOVER_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FLYOVER_NODE})
