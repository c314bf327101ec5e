# Writes a page from index.html.in (cmake -P; see CMakeLists.txt here).
file(SIZE "${WASM}" KENMEI_WASM_BYTES)
if(KIND STREQUAL "probe")
    # The tests' page: the program named by the query string's "program"
    # (kenmei_probe by default), given the query string's hooks.
    set(KENMEI_PROGRAM "query.get(\"program\") || \"kenmei_probe\"")
    set(KENMEI_PROBE "true")
else()
    set(KENMEI_PROGRAM "\"kenmei\"")
    set(KENMEI_PROBE "false")
endif()
configure_file("${TEMPLATE}" "${OUT}" @ONLY)
