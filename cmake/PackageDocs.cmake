# The documents the packages carry beside the programs, made from LICENSE and share/: for Windows
# the licence and a read-me with CRLF line ends, for Debian the machine-readable copyright file
# and the changelog and man pages compressed as the policy asks (gzip -9n: no name, no time).
# Included by Packaging.cmake after flyover_program_dir and FLYOVER_PACKAGE_CONTACT are set.
set(flyover_doc_build_dir ${CMAKE_BINARY_DIR}/doc)
set(flyover_license_file ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${flyover_license_file})
file(READ ${flyover_license_file} flyover_license)

# flyover_write_crlf(TEXT FILE): writes TEXT to FILE with each line ending in CR LF.
function(flyover_write_crlf text file)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${file} "${text}")
endfunction()

if(WIN32)
    flyover_write_crlf("${flyover_license}" ${flyover_doc_build_dir}/LICENSE.txt)
    configure_file(${PROJECT_SOURCE_DIR}/share/windows/README.txt.in
                   ${flyover_doc_build_dir}/README.lf @ONLY)
    file(READ ${flyover_doc_build_dir}/README.lf flyover_readme)
    flyover_write_crlf("${flyover_readme}" ${flyover_doc_build_dir}/README.txt)
    install(FILES ${flyover_doc_build_dir}/LICENSE.txt ${flyover_doc_build_dir}/README.txt
            DESTINATION ${flyover_program_dir})
    return()
endif()

# The licence's terms, from "Permission" on, as a copyright file's license paragraph: each line
# indented by one space, and an empty line written as " .".
string(FIND "${flyover_license}" "Permission" flyover_terms_start)
string(SUBSTRING "${flyover_license}" ${flyover_terms_start} -1 flyover_license_dep5)
string(STRIP "${flyover_license_dep5}" flyover_license_dep5)
string(REPLACE "\n\n" "\n.\n" flyover_license_dep5 "${flyover_license_dep5}")
string(REPLACE "\n" "\n " flyover_license_dep5 " ${flyover_license_dep5}")
configure_file(${PROJECT_SOURCE_DIR}/share/doc/copyright.in ${flyover_doc_build_dir}/copyright
               @ONLY)
install(FILES ${flyover_doc_build_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(flyover_gzipped)
# flyover_gzip(SOURCE NAME): compresses SOURCE into the build's doc folder as NAME.gz.
function(flyover_gzip source name)
    set(copy ${flyover_doc_build_dir}/${name})
    add_custom_command(OUTPUT ${copy}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                       COMMAND gzip -9nf ${copy}
                       DEPENDS ${source}
                       VERBATIM)
    set(flyover_gzipped ${flyover_gzipped} ${copy}.gz PARENT_SCOPE)
endfunction()

# NOTE: the package is native (the authors package their own tree, the version has no Debian
# revision), so its changelog is changelog.gz; changelog.Debian.gz is for a packaged upstream.
flyover_gzip(${PROJECT_SOURCE_DIR}/share/doc/changelog changelog)
install(FILES ${flyover_doc_build_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Every page in docs/man, so that a new program's page is installed with it.
file(GLOB flyover_man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1)
foreach(page ${flyover_man_pages})
    get_filename_component(name ${page} NAME)
    flyover_gzip(${page} ${name})
    install(FILES ${flyover_doc_build_dir}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(flyover-docs ALL DEPENDS ${flyover_gzipped})
