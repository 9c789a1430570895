# -DZINDLE_SANITIZE=address,undefined or -DZINDLE_SANITIZE=thread
if(ZINDLE_SANITIZE)
    string(REPLACE "," ";" zindle_sanitizers "${ZINDLE_SANITIZE}")
    if("thread" IN_LIST zindle_sanitizers AND "address" IN_LIST zindle_sanitizers)
        message(FATAL_ERROR "ZINDLE_SANITIZE: thread and address cannot be combined")
    endif()
    set(zindle_flags "-fsanitize=${ZINDLE_SANITIZE}" -fno-omit-frame-pointer -fno-sanitize-recover=all)
    # -O1: the sanitizers' own advice. Unoptimised, the suites ran five to fifty times slower
    # than the plain build and long tests met their limits on a busy machine; -O1 keeps the
    # stack traces and every check.
    # GCC's maybe-uninitialized warning misfires on instrumented code (std::function inside
    # std::regex); the plain build keeps the warning.
    add_compile_options(${zindle_flags} -g $<$<CONFIG:Debug>:-O1>
                        $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
    add_link_options(${zindle_flags})
endif()
