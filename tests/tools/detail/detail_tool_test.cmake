# The flyover-detail program end to end: run with cmake -P and
#   -DTOOL=<program> [-DEMULATOR=<runner;args>] -DWORK=<scratch directory>
#   -DEXPECTED=<sha256 of the default image> -DEXPECTED_PICTURE=<sha256 of the image for the
#   picture below>
# Checks the images' bytes, standard input and output against files, --help, and that every
# error is one line on standard error with exit code 2.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/empty.in "")
set(input ${WORK}/empty.in)

# A picture with every byte value but 0, including the line ends and the end-of-file character
# that a text-mode stream would alter: rows of 1 to 254, then 13 and 10.
set(row "")
foreach(value RANGE 1 254)
    string(ASCII ${value} byte)
    string(APPEND row "${byte}")
endforeach()
string(REPEAT "${row}\r\n" 256 picture)
file(WRITE ${WORK}/picture.gray "${picture}")

# run(<exit code> <stdout file> <args...>): runs the tool in WORK with standard input from
# ${input}; sets out_err to its standard error.
function(run expected_code stdout_file)
    execute_process(COMMAND ${EMULATOR} ${TOOL} ${ARGN}
                    WORKING_DIRECTORY ${WORK}
                    INPUT_FILE ${input}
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

# A picture, read from a file and from standard input.
run(0 picture.out --from picture.gray from-file.raw)
expect_size(${WORK}/from-file.raw 65536)
file(SHA256 ${WORK}/from-file.raw picture_digest)
if(NOT picture_digest STREQUAL EXPECTED_PICTURE)
    message(FATAL_ERROR "the picture's image has the SHA-256 ${picture_digest}, not ${EXPECTED_PICTURE}")
endif()
set(input ${WORK}/picture.gray)
run(0 from-stdin.raw --from - -)
set(input ${WORK}/empty.in)
file(SHA256 ${WORK}/from-stdin.raw stdin_digest)
if(NOT stdin_digest STREQUAL EXPECTED_PICTURE)
    message(FATAL_ERROR "the picture read from standard input gave another image")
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
    "missing-dir/x.raw" "--from|missing.gray|x.raw" "--from|help.out|x.raw" "--from|-|x.raw"
    "--from|a-directory|x.raw")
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
