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
set(names atlas.png map.png icon.ico icon-32.png icon-256.png icons/icon.svg)
foreach(size 16 24 32 48 64 128 256)
    list(APPEND names icons/icon-${size}.png)
endforeach()
set(differ)
foreach(name IN LISTS names)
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
