# Compiler cache and linker for every build tree.
#
# ccache runs as the compiler launcher when it is installed (ZINDLE_COMPILER_CACHE=OFF turns it
# off). Its cache lives in the user's cache folder ($XDG_CACHE_HOME/ccache, else ~/.cache/ccache),
# outside the checkout, so a fresh clone in another folder reuses what an earlier one compiled:
#   base_dir = the source folder   paths under it enter the key relative to the build folder
#   hash_dir = false               the build folder's absolute path stays out of the key
# Both are passed in the environment of each compile, so they bind this tree only and leave
# the user's own ccache settings alone. ccache keys on the compiler, its flags and the
# preprocessed source, so the sanitizer, fuzz and cross trees never share an object with the
# others. ZINDLE_COMPILER_CACHE_SIZE bounds the cache.
#
# ZINDLE_LINKER picks the linker (gcc's and clang's -fuse-ld): mold when it is installed,
# else the toolchain's default. Set it to an empty string to keep the default.
option(ZINDLE_COMPILER_CACHE "Compile through ccache when it is installed" ON)
set(ZINDLE_COMPILER_CACHE_SIZE "8G" CACHE STRING "Upper bound of the compiler cache")

if(ZINDLE_COMPILER_CACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(ZINDLE_CCACHE_PROGRAM ccache)
    find_program(ZINDLE_ENV_PROGRAM env)
    if(ZINDLE_CCACHE_PROGRAM AND ZINDLE_ENV_PROGRAM)
        set(CMAKE_CXX_COMPILER_LAUNCHER
            ${ZINDLE_ENV_PROGRAM}
            CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
            CCACHE_NOHASHDIR=1
            CCACHE_MAXSIZE=${ZINDLE_COMPILER_CACHE_SIZE}
            ${ZINDLE_CCACHE_PROGRAM})
        set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
        message(STATUS "Compiler cache: ${ZINDLE_CCACHE_PROGRAM}")
    endif()
endif()

if(NOT DEFINED ZINDLE_LINKER)
    set(_zindle_default_linker "")
    if(NOT CMAKE_CROSSCOMPILING)
        find_program(ZINDLE_MOLD_PROGRAM NAMES ld.mold mold)
        if(ZINDLE_MOLD_PROGRAM)
            set(_zindle_default_linker mold)
        endif()
    endif()
    set(ZINDLE_LINKER "${_zindle_default_linker}" CACHE STRING "Linker for -fuse-ld (empty: the default)")
endif()
if(ZINDLE_LINKER)
    add_link_options(-fuse-ld=${ZINDLE_LINKER})
    message(STATUS "Linker: ${ZINDLE_LINKER}")
endif()
