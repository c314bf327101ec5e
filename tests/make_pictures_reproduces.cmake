# Runs the picture generator into a fresh folder and compares what it writes
# with the committed assets, byte for byte.
#   cmake -DGENERATOR=... -DSOURCE_DIR=... -DWORK_DIR=... -P make_pictures_reproduces.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(
    COMMAND "${GENERATOR}" "${SOURCE_DIR}/assets/source/japan.svg" "${WORK_DIR}"
    RESULT_VARIABLE result
    OUTPUT_QUIET
)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "make_pictures failed: ${result}")
endif()
set(differ)
foreach(name atlas.png map.png icon.ico icon-32.png icon-256.png)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/${name}" "${SOURCE_DIR}/assets/${name}"
        RESULT_VARIABLE same
    )
    if(NOT same EQUAL 0)
        list(APPEND differ ${name})
    endif()
endforeach()
if(differ)
    message(FATAL_ERROR "the generator no longer reproduces: ${differ} (rerun it, see tools/pictures/make_pictures.cpp)")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
