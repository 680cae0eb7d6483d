# Install rules and packages (CPack): a Debian package on Linux, a zip for 32-bit Windows.
# Included last, so every program target exists by now. The WebAssembly build has no package of
# its own: tools/package.sh zips the web site.
if(EMSCRIPTEN)
    return()
endif()
include(GNUInstallDirs)

if(WIN32)
    # NOTE: a program started from Explorer runs in its own folder, so the programs and the
    # "pic.raw" that flyover reads from its working directory lie together at the top.
    set(flyover_program_dir .)
    set(flyover_data_dir .)
else()
    set(flyover_program_dir ${CMAKE_INSTALL_BINDIR})
    set(flyover_data_dir ${CMAKE_INSTALL_DATADIR}/flyover)
    # The screensaver module where the daemon looks for modules, its settings beside the others',
    # and the menu entries, icons and AppStream metadata at the desktops' standard paths.
    set(flyover_share ${PROJECT_SOURCE_DIR}/share)
    if(TARGET flyover-saver)
        install(TARGETS flyover-saver RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
        install(FILES ${flyover_share}/xscreensaver/config/flyover-saver.xml
                DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
        install(FILES ${flyover_share}/applications/screensavers/flyover-saver.desktop
                DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
        # The menu's one step that adds the module to a user's list of the daemon's modes.
        install(FILES ${flyover_share}/applications/flyover-saver-add.desktop
                DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    endif()
    install(FILES ${flyover_share}/applications/flyover.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${flyover_share}/metainfo/example.flyover.flyover.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    # Every size that tools/icons.sh makes.
    install(DIRECTORY ${flyover_share}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

foreach(program flyover flyover-scr flyover-capture flyover-detail)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${flyover_program_dir})
    endif()
endforeach()
get_property(flyover_detail_file GLOBAL PROPERTY FLYOVER_DETAIL_FILE)
if(flyover_detail_file)
    install(FILES ${flyover_detail_file} DESTINATION ${flyover_data_dir})
endif()

# The maintainer, as the Debian changelog (share/doc/changelog) signs its entries.
set(FLYOVER_PACKAGE_CONTACT "the flyover authors <authors@flyover.example>")
# The licence, read-me, copyright file, changelog and man pages.
include(${CMAKE_CURRENT_LIST_DIR}/PackageDocs.cmake)

set(CPACK_PACKAGE_NAME flyover)
set(CPACK_PACKAGE_VENDOR "the flyover authors")
set(CPACK_PACKAGE_CONTACT ${FLYOVER_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "endless animated flight over a procedural landscape")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # NOTE: not games: the policy puts a game's programs in /usr/games, and this is a
    # non-interactive X11 program and screensaver module.
    set(CPACK_DEBIAN_PACKAGE_SECTION x11)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The extended description's lines, each under 80 columns.
    string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "A 256x256 window shows a software ray-marched flight over a heightfield\n"
        "built from a fixed deposit walk and a detail image. flyover-capture renders\n"
        "the same frames to raw, PNG, WebP or Y4M files, and flyover-detail makes\n"
        "detail images. flyover-saver shows the flight as a screensaver module of\n"
        "xscreensaver and the desktops that run its modules.")
    # The library dependencies (libx11-6, libxi6, libpng16-16, ...) come from dpkg-shlibdeps.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    if(CMAKE_CROSSCOMPILING)
        # A cross build's package is for its target; dpkg would name the build machine's.
        if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
            set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
        else()
            message(FATAL_ERROR "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
        endif()
        set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
    endif()
endif()
include(CPack)
