# The flyover-detail program end to end: run with cmake -P and
#   -DTOOL=<program> [-DEMULATOR=<runner;args>] -DWORK=<scratch directory> -DEXPECTED=<sha256>
# Checks the default image's bytes, standard output against a file, --help, and that every error
# is one line on standard error with exit code 2.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# run(<exit code> <stdout file> <args...>): runs the tool in WORK; sets out_err to its stderr.
function(run expected_code stdout_file)
    execute_process(COMMAND ${EMULATOR} ${TOOL} ${ARGN}
                    WORKING_DIRECTORY ${WORK}
                    OUTPUT_FILE ${WORK}/${stdout_file}
                    ERROR_VARIABLE err
                    RESULT_VARIABLE code)
    if(NOT code STREQUAL expected_code)
        message(FATAL_ERROR "'${ARGN}' exited with '${code}', not ${expected_code}: ${err}")
    endif()
    set(out_err "${err}" PARENT_SCOPE)
endfunction()

function(expect_size path size)
    file(SIZE ${path} actual)
    if(NOT actual EQUAL size)
        message(FATAL_ERROR "${path} holds ${actual} bytes, not ${size}")
    endif()
endfunction()

# The default image, written to a file and to standard output: the same fixed bytes.
run(0 file.out pic.raw)
expect_size(${WORK}/pic.raw 65536)
expect_size(${WORK}/file.out 0)
file(SHA256 ${WORK}/pic.raw digest)
if(NOT digest STREQUAL EXPECTED)
    message(FATAL_ERROR "the default image's SHA-256 is ${digest}, not ${EXPECTED}")
endif()
run(0 stdout.raw -)
file(SHA256 ${WORK}/stdout.raw stdout_digest)
if(NOT stdout_digest STREQUAL EXPECTED)
    message(FATAL_ERROR "the image on standard output differs from the file (${stdout_digest})")
endif()

# Another seed writes other bytes; an existing file is replaced, not appended to.
run(0 seed.out --seed 5 pic.raw)
expect_size(${WORK}/pic.raw 65536)
file(SHA256 ${WORK}/pic.raw seed_digest)
if(seed_digest STREQUAL EXPECTED)
    message(FATAL_ERROR "--seed 5 wrote the default image")
endif()

run(0 help.out --help)
file(READ ${WORK}/help.out help)
if(NOT help MATCHES "^Usage: flyover-detail")
    message(FATAL_ERROR "--help printed: ${help}")
endif()

# Errors: one line on standard error, nothing on standard output, exit code 2, no file left.
file(MAKE_DIRECTORY ${WORK}/a-directory)
# Each command line has its arguments joined by "|"; "(none)" is the empty one.
set(bad_command_lines
    "(none)" "--octaves|9|x.raw" "--bogus|x.raw" "x.raw|y.raw" "--seed" "a-directory"
    "missing-dir/x.raw")
foreach(line IN LISTS bad_command_lines)
    string(REPLACE "|" ";" args "${line}")
    list(REMOVE_ITEM args "(none)")
    run(2 error.out ${args})
    expect_size(${WORK}/error.out 0)
    string(REGEX MATCHALL "\n" newlines "${out_err}")
    list(LENGTH newlines lines)
    if(NOT lines EQUAL 1 OR NOT out_err MATCHES "^flyover-detail: ")
        message(FATAL_ERROR "'${args}' reported: ${out_err}")
    endif()
endforeach()
foreach(stray x.raw y.raw)
    if(EXISTS ${WORK}/${stray})
        message(FATAL_ERROR "a rejected command line left ${stray}")
    endif()
endforeach()
