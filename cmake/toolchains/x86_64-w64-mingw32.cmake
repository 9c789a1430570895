# Cross build for 64-bit Windows with Debian's MinGW-w64 (GCC, POSIX threads: std::thread and
# std::mutex need them). The programs link libgcc, libstdc++ and winpthread statically, so an
# .exe runs without DLLs beside it; tests run under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
#
# The libraries the core links that MinGW does not ship (SQLite, libpng) are built from Debian's
# source packages by scripts/windows-deps into prefixes in the user's cache folder; the list of
# prefixes in use is read from prefixes.cmake there (ZINDLE_MINGW_DEPS_PREFIXES overrides it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZINDLE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZINDLE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZINDLE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZINDLE_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ZINDLE_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${ZINDLE_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "Archive indexer")

# -static as well: winpthread has only a DLL import library otherwise picked first.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# wine64 is not always on PATH (Debian puts the loader under /usr/lib/wine).
find_program(ZINDLE_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(ZINDLE_WINE64 NAMES wine64 wine)
if(ZINDLE_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZINDLE_WINE64})
endif()

if(NOT DEFINED ZINDLE_MINGW_DEPS_PREFIXES)
    if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(_zindle_cache_home $ENV{XDG_CACHE_HOME})
    else()
        set(_zindle_cache_home $ENV{HOME}/.cache)
    endif()
    set(_zindle_deps_list ${_zindle_cache_home}/runevault-zindle/mingw-deps/prefixes.cmake)
    if(EXISTS ${_zindle_deps_list})
        include(${_zindle_deps_list})
    else()
        set(ZINDLE_MINGW_DEPS_PREFIXES "")
        message(STATUS "No ${_zindle_deps_list}: run scripts/windows-deps to build SQLite and libpng")
    endif()
endif()
# Passed on to try_compile projects, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZINDLE_MINGW_DEPS_PREFIXES)

set(CMAKE_FIND_ROOT_PATH /usr/${ZINDLE_MINGW_TRIPLET} ${ZINDLE_MINGW_DEPS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# MinGW's zlib ships an import library beside the static one; the static one keeps the
# programs free of zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)

# pkg-config sees the target's .pc files only, never the build machine's.
set(_zindle_pc_dirs "")
foreach(_zindle_prefix IN LISTS ZINDLE_MINGW_DEPS_PREFIXES)
    list(APPEND _zindle_pc_dirs ${_zindle_prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" _zindle_pc_dirs "${_zindle_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_zindle_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
