# On the Linux desktop the boxes tell a Wayland compositor that they are modal
# (GNOME's gtk_shell1, ui/waylanddialog.cpp): the client code is generated from
# the protocol with wayland-scanner, the box's surface is reached through Qt's
# private native interface. Left out where one of them is missing, and from the
# Windows and browser builds.
if(NOT WIN32 AND NOT APPLE AND NOT EMSCRIPTEN)
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
        pkg_check_modules(KENMEI_WAYLAND_CLIENT QUIET IMPORTED_TARGET wayland-client)
    endif()
    find_program(KENMEI_WAYLAND_SCANNER wayland-scanner)
    # Up to Qt 6.8 the Gui package defines the private module, also where its
    # headers are missing; from Qt 6.9 on it is a package of its own.
    if(Qt6Gui_VERSION VERSION_GREATER_EQUAL 6.9)
        find_package(Qt6 QUIET OPTIONAL_COMPONENTS GuiPrivate)
    endif()
    set(KENMEI_WAYLAND_DIALOG OFF)
    if(TARGET PkgConfig::KENMEI_WAYLAND_CLIENT AND KENMEI_WAYLAND_SCANNER AND TARGET Qt6::GuiPrivate)
        include(CheckIncludeFileCXX)
        set(CMAKE_REQUIRED_LIBRARIES Qt6::GuiPrivate)
        check_include_file_cxx(qpa/qplatformnativeinterface.h KENMEI_HAVE_QPA_NATIVE_INTERFACE)
        unset(CMAKE_REQUIRED_LIBRARIES)
        if(KENMEI_HAVE_QPA_NATIVE_INTERFACE)
            set(KENMEI_WAYLAND_DIALOG ON)
        endif()
    endif()
    message(STATUS "Boxes tell a Wayland compositor that they are modal (wayland-client, "
                   "wayland-scanner, Qt's private Gui headers): ${KENMEI_WAYLAND_DIALOG}")
    if(KENMEI_WAYLAND_DIALOG)
        set(kenmei_gtk_shell_xml ${CMAKE_CURRENT_SOURCE_DIR}/protocols/gtk-shell.xml)
        set(kenmei_protocols_dir ${CMAKE_CURRENT_BINARY_DIR}/protocols)
        add_custom_command(
            OUTPUT ${kenmei_protocols_dir}/gtk-shell-client-protocol.h ${kenmei_protocols_dir}/gtk-shell-protocol.c
            COMMAND ${CMAKE_COMMAND} -E make_directory ${kenmei_protocols_dir}
            COMMAND ${KENMEI_WAYLAND_SCANNER} client-header ${kenmei_gtk_shell_xml} ${kenmei_protocols_dir}/gtk-shell-client-protocol.h
            COMMAND ${KENMEI_WAYLAND_SCANNER} private-code ${kenmei_gtk_shell_xml} ${kenmei_protocols_dir}/gtk-shell-protocol.c
            DEPENDS ${kenmei_gtk_shell_xml}
            VERBATIM)
        # The generated code (the protocol's tables) is C.
        enable_language(C)
        add_library(kenmei_gtk_shell_protocol STATIC ${kenmei_protocols_dir}/gtk-shell-protocol.c)
        target_include_directories(kenmei_gtk_shell_protocol PUBLIC ${kenmei_protocols_dir})
        target_link_libraries(kenmei_gtk_shell_protocol PUBLIC PkgConfig::KENMEI_WAYLAND_CLIENT)
        target_sources(kenmei_ui PRIVATE waylanddialog.cpp waylanddialog.h
                       ${kenmei_protocols_dir}/gtk-shell-client-protocol.h)
        target_compile_definitions(kenmei_ui PRIVATE KENMEI_WAYLAND_DIALOG)
        target_link_libraries(kenmei_ui PRIVATE kenmei_gtk_shell_protocol Qt6::GuiPrivate)
    endif()
endif()
