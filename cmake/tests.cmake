# The test programs' registrations that the desktop (tests/), the Windows
# (windows/) and the browser (web/) builds share.
include_guard(GLOBAL)

# A test that has not ended after ten minutes has failed.
set(KENMEI_TEST_TIMEOUT 600)

# The desktop's tests run headless on Qt's offscreen platform, in a UTF-8 locale.
set(KENMEI_TEST_ENV QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8)

# kenmei_test_run(name [ENV VAR=VALUE...]): a desktop test's environment (ENV
# on top of KENMEI_TEST_ENV) and time limit.
function(kenmei_test_run name)
    cmake_parse_arguments(T "" "" "ENV" ${ARGN})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${KENMEI_TEST_ENV};${T_ENV}" TIMEOUT ${KENMEI_TEST_TIMEOUT})
endfunction()

# kenmei_add_test(name SOURCES ... LIBS ... [ENV ...]): a desktop Qt Test
# program, run by CTest, that includes from the top of the tree and from its
# own folder.
function(kenmei_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    add_test(NAME ${name} COMMAND ${name})
    kenmei_test_run(${name} ENV ${T_ENV})
endfunction()

# kenmei_browser_test_program(target): a test program for the browser, run by
# the build's tests.html, which loads it beside itself and hands its output to
# the console; with exception catching, as Qt Test and GoogleTest expect.
function(kenmei_browser_test_program target)
    target_link_options(${target} PRIVATE -sENVIRONMENT=web -sDISABLE_EXCEPTION_CATCHING=0)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()

# kenmei_add_quiz_tests([BLACKLIST FILE] [ENV VAR=VALUE...]): the quiz's own
# tests, tst_prefectures and tst_game, which need no window, from the same
# sources in tests/ on every platform. With Qt they are Qt Test programs run
# by CTest with the environment ENV (on Windows, or under Wine when
# cross-built, from the top of the build); in the browser they build on the
# plain runner of tests/plaintest, whose headers stand in for Qt's, and
# tests.html runs them. BLACKLIST is Qt Test's list of the functions whose
# failures are expected on this platform.
function(kenmei_add_quiz_tests)
    cmake_parse_arguments(Q "" "BLACKLIST" "ENV" ${ARGN})
    set(tests ${PROJECT_SOURCE_DIR}/tests)
    if(EMSCRIPTEN)
        set(plaintest ${tests}/plaintest)
        add_library(kenmei_plaintest STATIC ${plaintest}/plaintest.cpp ${plaintest}/plaintest.h)
        target_include_directories(kenmei_plaintest PUBLIC ${plaintest})
    elseif(Q_BLACKLIST)
        # Read from beside the test programs.
        configure_file(${Q_BLACKLIST} ${PROJECT_BINARY_DIR}/BLACKLIST COPYONLY)
    endif()
    foreach(name tst_prefectures tst_game)
        set(source ${tests}/${name}.cpp)
        if(EMSCRIPTEN)
            # Qt's moc lists the test functions for Qt Test; moc.py for the plain runner.
            set(moc ${CMAKE_CURRENT_BINARY_DIR}/plaintest/${name}.moc)
            add_custom_command(OUTPUT ${moc}
                COMMAND /usr/bin/python3 ${plaintest}/moc.py ${source} ${moc} ${Q_BLACKLIST}
                DEPENDS ${source} ${plaintest}/moc.py ${Q_BLACKLIST}
                VERBATIM)
            add_executable(${name} ${source} ${moc})
            target_include_directories(${name} BEFORE PRIVATE ${plaintest} ${CMAKE_CURRENT_BINARY_DIR}/plaintest)
            target_link_libraries(${name} PRIVATE kenmei_plaintest)
            kenmei_browser_test_program(${name})
        else()
            add_executable(${name} ${source})
            target_link_libraries(${name} PRIVATE Qt6::Test Qt6::Core)
            if(WIN32)
                set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
            endif()
            add_test(NAME ${name} COMMAND ${name})
            set_tests_properties(${name} PROPERTIES TIMEOUT ${KENMEI_TEST_TIMEOUT})
            if(Q_ENV)
                set_tests_properties(${name} PROPERTIES ENVIRONMENT "${Q_ENV}")
            endif()
        endif()
        target_sources(${name} PRIVATE ${tests}/fakewindow.h ${tests}/answers.h)
        target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${tests})
        target_link_libraries(${name} PRIVATE kenmei_quiz)
    endforeach()
endfunction()
