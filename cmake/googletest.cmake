# Tests without Qt, on GoogleTest built from the sources of Debian's googletest
# package, so that the same tests build for the desktop and, with emscripten,
# for the browser. Where the sources are missing, each such test reports
# itself skipped (77).
set(KENMEI_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian package googletest)")
if(EXISTS ${KENMEI_GOOGLETEST_DIR}/CMakeLists.txt AND NOT TARGET gtest_main)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    if(EMSCRIPTEN)
        # The browser's programs have no threads (they would need SharedArrayBuffer).
        set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    endif()
    add_subdirectory(${KENMEI_GOOGLETEST_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Not our code: its warnings (GCC's -Wrestrict at -O3 in gtest-all.cc) are
    # not made errors here.
    foreach(target gtest gtest_main)
        target_compile_options(${target} PRIVATE -Wno-error)
    endforeach()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/tests.cmake)

# kenmei_add_gtest(name SOURCES ... LIBS ...): a test program of its own, run
# by CTest, or in the browser by tests.html (left out there without the sources).
function(kenmei_add_gtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT TARGET gtest_main)
        if(NOT EMSCRIPTEN)
            add_test(NAME ${name}
                COMMAND sh -c "echo 'SKIPPED: GoogleTest sources missing (Debian package googletest)'; exit 77")
            set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
        endif()
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE gtest_main ${T_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    if(EMSCRIPTEN)
        kenmei_browser_test_program(${name})
        return()
    endif()
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${KENMEI_TEST_TIMEOUT})
endfunction()
