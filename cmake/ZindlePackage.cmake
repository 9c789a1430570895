# `cpack -G DEB` in a build folder makes the Debian package of what `cmake --install` puts on a
# system (cmake/ZindleInstall.cmake): the program, zindle-tool, the help library in the
# package's private library folder, the instructions page, the menu entry and its icon, plus
# the copyright file and the changelog that every Debian package carries. Binaries are stripped;
# the package's dependencies are computed from the binaries by dpkg-shlibdeps.
set(ZINDLE_PACKAGE_NAME runevault-zindle)
set(ZINDLE_PACKAGE_RELEASE 1)
set(ZINDLE_PACKAGE_MAINTAINER "Zindle team <support@zindle.example>")

# Debian's documentation folder: the copyright file as it is, the changelog compressed the way
# Debian tools expect (gzip -9, no name and no time stamp in the header, so the package is the
# same on every build).
set(zindle_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${ZINDLE_PACKAGE_NAME})
set(zindle_changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/package-doc/changelog.Debian.gz)
find_program(ZINDLE_GZIP gzip)
if(ZINDLE_GZIP)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/package-doc)
    execute_process(
        COMMAND ${ZINDLE_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/res/package/changelog
        OUTPUT_FILE ${zindle_changelog_gz}
        RESULT_VARIABLE zindle_gzip_result)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/res/package/changelog)
    if(zindle_gzip_result EQUAL 0)
        install(FILES ${zindle_changelog_gz} DESTINATION ${zindle_doc_dir})
    endif()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/res/package/copyright DESTINATION ${zindle_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZINDLE_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Zindle team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZINDLE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_DEBIAN_PACKAGE_NAME ${ZINDLE_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZINDLE_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZINDLE_PACKAGE_MAINTAINER})
# Not a game itself (those live in /usr/games) but an X11 program beside one.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.zindle.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synopsis, then the extended description; CPack indents it as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "companion for the Runevault browser card game
Runevault Zindle watches the Runevault card game in a web browser through
the screen alone: it finds the browser window, reads the cards, the bet and
the tokens, and either shows the best hold as a hint in its own small window
or plays it with mouse clicks, once or continuously, at a chosen pace.

It keeps play statistics, can stop playing after a set time, sits in the
notification area and scrolls a news ticker. It works with X11 desktops;
under Wayland the browser must run as an X client (XWayland).
")

include(CPack)
