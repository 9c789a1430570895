include(CTest)
if(CMAKE_CROSSCOMPILING)
    # Debian's GoogleTest libraries are built for the build machine; a cross build compiles the
    # packaged sources (/usr/src/googletest) with its own compiler.
    set(ZINDLE_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${ZINDLE_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(_zindle_gtest_lib IN ITEMS gtest gtest_main gmock gmock_main)
        if(NOT TARGET GTest::${_zindle_gtest_lib})
            add_library(GTest::${_zindle_gtest_lib} ALIAS ${_zindle_gtest_lib})
        endif()
    endforeach()
else()
    find_package(GTest REQUIRED)
endif()

# zindle_add_test(<name> LABEL <unit|integration|x11|e2e> SOURCES ... [LIBS ...])
# One GoogleTest binary, registered with CTest under its label.
function(zindle_add_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_LABEL)
        message(FATAL_ERROR "zindle_add_test(${name}): LABEL is required")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT})
endfunction()

# zindle_test_program(<var> <target>)
# A command line for a program of this build that a test script runs: the program itself, or in
# a cross build a small wrapper that runs it through the emulator (Wine), so the script needs no
# change. Scripts that use it are started with ${Python3_EXECUTABLE}, not Python3::Interpreter:
# CMake puts the emulator in front of every executable target, imported ones included, and Wine
# starting a host program loses its exit status.
function(zindle_test_program var target)
    if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
        set(wrapper ${CMAKE_BINARY_DIR}/emulated/${target})
        # One wrapper per program, however many folders' tests use it.
        get_property(generated GLOBAL PROPERTY ZINDLE_EMULATED_${target})
        if(NOT generated)
            list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "' '" emulator)
            file(GENERATE OUTPUT ${wrapper}
                 CONTENT "#!/bin/sh\nexec '${emulator}' '$<TARGET_FILE:${target}>' \"$@\"\n"
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
            set_property(GLOBAL PROPERTY ZINDLE_EMULATED_${target} TRUE)
        endif()
        set(${var} ${wrapper} PARENT_SCOPE)
    else()
        set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
    endif()
endfunction()
