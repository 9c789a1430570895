# What `cmake --install` puts on a system: the program beside its help library and its ticker
# download helper, the command-line tool, the instructions page where the help library looks
# for it, and the desktop menu entry with its icon.
if(WIN32)
    # On Windows the install is one folder, as the installer and the portable zip carry it
    # (scripts/package --windows): the programs beside the help DLL, the instructions in docs\
    # where the help library looks for them, the changelog, the licence and a readme. The
    # import library of the DLL is for nobody: left out.
    if(TARGET zindle)
        install(TARGETS zindle RUNTIME DESTINATION .)
    endif()
    if(TARGET zindle_help)
        install(TARGETS zindle_help RUNTIME DESTINATION .
                ARCHIVE DESTINATION lib COMPONENT development EXCLUDE_FROM_ALL)
    endif()
    if(TARGET zindle-tool)
        install(TARGETS zindle-tool RUNTIME DESTINATION .)
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/docs/instructions.html DESTINATION docs)
    install(FILES ${PROJECT_SOURCE_DIR}/res/package/changelog DESTINATION docs
            RENAME changelog.txt)
    install(FILES ${PROJECT_SOURCE_DIR}/res/package/copyright DESTINATION .
            RENAME LICENSE.txt)
    install(FILES ${PROJECT_SOURCE_DIR}/res/package/windows/README.txt DESTINATION .)
    # The manual pages the Debian package carries, as plain text: Windows has no man reader.
    find_program(ZINDLE_GROFF groff)
    set(zindle_manual_dir ${CMAKE_CURRENT_BINARY_DIR}/package-manuals)
    file(MAKE_DIRECTORY ${zindle_manual_dir})
    foreach(page zindle zindle-tool)
        set(source ${PROJECT_SOURCE_DIR}/res/man/${page}.1)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        set(result 1)
        if(ZINDLE_GROFF)
            # -P-cbou: plain characters, no overstrike or escape sequences for bold and underline.
            execute_process(
                COMMAND ${ZINDLE_GROFF} -man -Tutf8 -P-cbou ${source}
                OUTPUT_FILE ${zindle_manual_dir}/${page}.txt
                RESULT_VARIABLE result
                ERROR_QUIET)
        endif()
        if(result EQUAL 0)
            install(FILES ${zindle_manual_dir}/${page}.txt DESTINATION docs)
        else()
            message(WARNING "groff not found or failed: docs/${page}.txt is not installed")
        endif()
    endforeach()
    # What the install needs built, whichever of the programs this tree has.
    add_custom_target(zindle_installed_programs)
    foreach(program zindle zindle-tool zindle_help)
        if(TARGET ${program})
            add_dependencies(zindle_installed_programs ${program})
        endif()
    endforeach()
    return()
endif()

if(TARGET zindle)
    # The installed program finds the help library wherever the tree is unpacked.
    set_target_properties(zindle PROPERTIES
        INSTALL_RPATH "$ORIGIN/../${ZINDLE_PRIVATE_LIBDIR}")
    install(TARGETS zindle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET zindle_help)
    install(TARGETS zindle_help LIBRARY DESTINATION ${ZINDLE_PRIVATE_LIBDIR})
endif()
if(TARGET zindle-fetch)
    # The ticker's download, run by the program in a process of its own.
    install(TARGETS zindle-fetch RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/runevault-zindle)
endif()
if(TARGET zindle-tool)
    install(TARGETS zindle-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/docs/instructions.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/runevault-zindle/docs)
install(FILES ${PROJECT_SOURCE_DIR}/res/runevault-zindle.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/res/icons/runevault-zindle.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
