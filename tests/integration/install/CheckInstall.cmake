# Installs BUILD_DIR into PREFIX and checks the installed tree laid out in BINDIR, LIBDIR and
# DATADIR.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(expected
    ${BINDIR}/zindle
    ${BINDIR}/zindle-tool
    ${LIBEXECDIR}/runevault-zindle/zindle-fetch
    ${LIBDIR}/libzindlehelp.so
    ${DATADIR}/runevault-zindle/docs/instructions.html
    ${DATADIR}/applications/runevault-zindle.desktop
    ${DATADIR}/icons/hicolor/64x64/apps/runevault-zindle.png
    ${DATADIR}/doc/runevault-zindle/copyright
    ${DATADIR}/man/man1/zindle.1.gz
    ${DATADIR}/man/man1/zindle-tool.1.gz)
foreach(file IN LISTS expected)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# The menu entry starts the installed program by name and shows the installed icon.
file(STRINGS ${PREFIX}/${DATADIR}/applications/runevault-zindle.desktop entry)
foreach(line "Exec=zindle" "Icon=runevault-zindle")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
    endif()
endforeach()

# The installed program loads its help library from the installed tree, not from the build.
execute_process(
    COMMAND ldd ${PREFIX}/${BINDIR}/zindle
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT output MATCHES "libzindlehelp\\.so => ([^ ]+)")
    message(FATAL_ERROR "the installed zindle does not find its help library:\n${output}")
endif()
file(REAL_PATH ${CMAKE_MATCH_1} loaded_library)
file(REAL_PATH ${PREFIX}/${LIBDIR}/libzindlehelp.so installed_library)
if(NOT loaded_library STREQUAL installed_library)
    message(FATAL_ERROR "the installed zindle loads ${loaded_library}, not ${installed_library}")
endif()
execute_process(
    COMMAND ${PREFIX}/${BINDIR}/zindle --help
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "usage: zindle")
    message(FATAL_ERROR "the installed zindle did not start (${result}):\n${output}")
endif()

# The program never maps the download's libraries: the ticker fetches in the installed helper,
# which has them.
execute_process(
    COMMAND ldd ${PREFIX}/${BINDIR}/zindle ${PREFIX}/${LIBEXECDIR}/runevault-zindle/zindle-fetch
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(FIND "${output}" "zindle-fetch:" helper_at)
string(SUBSTRING "${output}" 0 ${helper_at} program_libraries)
string(SUBSTRING "${output}" ${helper_at} -1 helper_libraries)
if(program_libraries MATCHES "libcurl" OR NOT helper_libraries MATCHES "libcurl")
    message(FATAL_ERROR "libcurl belongs in the helper only:\n${output}")
endif()
