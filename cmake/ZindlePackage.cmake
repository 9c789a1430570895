# `cpack -G DEB` in a build folder makes the Debian package of what `cmake --install` puts on a
# system (cmake/ZindleInstall.cmake): the program, zindle-tool, the help library in the
# package's private library folder, the instructions page, the menu entry and its icon, plus
# the manual pages, and the copyright file and the changelog that every Debian package
# carries. Binaries are stripped; the package's dependencies are computed from the binaries by
# dpkg-shlibdeps.
# The Windows installer and portable zip are made by scripts/package --windows from the
# install folder (cmake/ZindleInstall.cmake); none of this applies there.
if(WIN32)
    return()
endif()

set(ZINDLE_PACKAGE_NAME runevault-zindle)
set(ZINDLE_PACKAGE_RELEASE 1)
set(ZINDLE_PACKAGE_MAINTAINER "Zindle team <support@zindle.example>")

# Debian's documentation folder holds the copyright file as it is and the changelog compressed;
# the manual pages are compressed too. Compressed the way Debian tools expect (gzip -9, no
# name and no time stamp in the header), so the package is the same on every build.
set(zindle_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${ZINDLE_PACKAGE_NAME})
set(zindle_gzip_dir ${CMAKE_CURRENT_BINARY_DIR}/package-doc)
find_program(ZINDLE_GZIP gzip)
# zindle_install_gzipped(SOURCE NAME DESTINATION): installs SOURCE compressed as NAME.
function(zindle_install_gzipped source name destination)
    if(NOT ZINDLE_GZIP)
        message(WARNING "gzip not found: ${name} is not installed")
        return()
    endif()
    file(MAKE_DIRECTORY ${zindle_gzip_dir})
    execute_process(
        COMMAND ${ZINDLE_GZIP} -9 -n -c ${source}
        OUTPUT_FILE ${zindle_gzip_dir}/${name}
        RESULT_VARIABLE result)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    if(result EQUAL 0)
        install(FILES ${zindle_gzip_dir}/${name} DESTINATION ${destination})
    endif()
endfunction()
zindle_install_gzipped(${PROJECT_SOURCE_DIR}/res/package/changelog changelog.Debian.gz
                       ${zindle_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/res/package/copyright DESTINATION ${zindle_doc_dir})
foreach(page zindle.1 zindle-tool.1)
    zindle_install_gzipped(${PROJECT_SOURCE_DIR}/res/man/${page} ${page}.gz
                           ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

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
