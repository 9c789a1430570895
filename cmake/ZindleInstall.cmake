# What `cmake --install` puts on a system: the program beside its help library and its ticker
# download helper, the command-line tool, the instructions page where the help library looks
# for it, and the desktop menu entry with its icon.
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
