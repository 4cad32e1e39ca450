# Targets of the program, by layer:
#   orvane_platform  the few operating-system calls (one source per OS)
#   orvane_core      pure rules: no wx, no libVLC, no sockets, no threads
#   orvane_services  network, sockets, threads and files (libcurl, libsodium)
#   orvane_engine_vlc  the engine interface served by libVLC
#                    (src/player/engine/vlc/, the only code that sees its
#                    headers; the library itself is opened at run time)
#   orvane_gui       the wx windows
# Sources sit in src/<subsystem>/ (core), src/<subsystem>/service/ and
# src/<subsystem>/gui/, so a new file joins its layer without editing this.
set(ORVANE_SUBSYSTEMS app player radio online)
find_package(Threads REQUIRED)
if(CMAKE_CROSSCOMPILING AND ORVANE_WIN_DEPS_PREFIXES)
    # The static libraries built for the target name each other by name
    # only (wxWidgets' -lpng), so their folders are searched.
    foreach(prefix IN LISTS ORVANE_WIN_DEPS_PREFIXES)
        link_directories(${prefix}/lib)
    endforeach()
endif()

if(WIN32)
    set(ORVANE_PLATFORM_SOURCE src/platform/platform_windows.cpp src/platform/socket_windows.cpp
        src/platform/private_files_windows.cpp src/platform/standard_output_windows.cpp)
elseif(APPLE)
    set(ORVANE_PLATFORM_SOURCE src/platform/platform_macos.cpp src/platform/platform_posix.cpp
        src/platform/socket_posix.cpp
        src/platform/private_files_posix.cpp src/platform/standard_output_posix.cpp)
else()
    set(ORVANE_PLATFORM_SOURCE src/platform/platform_linux.cpp src/platform/platform_posix.cpp
        src/platform/socket_posix.cpp
        src/platform/private_files_posix.cpp src/platform/standard_output_posix.cpp)
endif()
add_library(orvane_platform STATIC ${ORVANE_PLATFORM_SOURCE})
target_include_directories(orvane_platform PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_platform PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
if(APPLE)
    target_link_libraries(orvane_platform PUBLIC "-framework CoreFoundation" "-framework Security")
endif()
if(WIN32)
    target_link_libraries(orvane_platform PUBLIC ws2_32 iphlpapi advapi32 shell32 ole32 uuid wintrust crypt32)
endif()

set(core_sources "")
foreach(sub IN LISTS ORVANE_SUBSYSTEMS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${sub}/*.cpp)
    list(APPEND core_sources ${found})
endforeach()
add_library(orvane_core STATIC ${core_sources})
target_include_directories(orvane_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(orvane_core PUBLIC
    ORVANE_SERVER_BASE_DEFAULT="${ORVANE_SERVER_BASE}")
if(NOT WIN32)
    find_package(ICU REQUIRED COMPONENTS uc)
    target_link_libraries(orvane_core PUBLIC ICU::uc)
endif()

if(ORVANE_SERVICES)
    find_package(CURL REQUIRED)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
    if(WIN32)
        # Static libcurl with Schannel: the system libraries it calls come
        # along, and zlib by name so that -static takes the archive.
        set_property(TARGET CURL::libcurl APPEND PROPERTY
            INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB)
        set_property(TARGET CURL::libcurl APPEND PROPERTY
            INTERFACE_LINK_LIBRARIES z ws2_32 crypt32 secur32 bcrypt advapi32 iphlpapi)
    endif()
    set(service_sources "")
    foreach(sub IN LISTS ORVANE_SUBSYSTEMS)
        file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${sub}/service/*.cpp)
        list(APPEND service_sources ${found})
    endforeach()
    # A service file named after a system (*_linux.cpp, *_windows.cpp,
    # *_macos.mm) is built for that system only.
    if(WIN32)
        list(FILTER service_sources EXCLUDE REGEX "_(linux|macos)\\.cpp$")
    elseif(APPLE)
        list(FILTER service_sources EXCLUDE REGEX "_(linux|windows)\\.cpp$")
        enable_language(OBJCXX)
        foreach(sub IN LISTS ORVANE_SUBSYSTEMS)
            file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${sub}/service/*_macos.mm)
            list(APPEND service_sources ${found})
        endforeach()
    else()
        list(FILTER service_sources EXCLUDE REGEX "_(windows|macos)\\.cpp$")
    endif()
    add_library(orvane_services STATIC ${service_sources})
    target_link_libraries(orvane_services PUBLIC orvane_core orvane_platform
        CURL::libcurl PkgConfig::SODIUM Threads::Threads)
    if(WIN32)
        # The media transport controls' runtime is opened at run time.
        target_link_libraries(orvane_services PUBLIC ole32)
    elseif(APPLE)
        target_link_libraries(orvane_services PUBLIC "-framework MediaPlayer" "-framework Foundation")
    else()
        # The session bus (the desktop's media controls, the screen saver).
        pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
        target_link_libraries(orvane_services PUBLIC PkgConfig::GIO)
    endif()
    target_compile_definitions(orvane_services PUBLIC
        ORVANE_UPDATE_PUBKEY="${ORVANE_UPDATE_PUBKEY}"
        ORVANE_UPDATE_PUBLISHER="${ORVANE_UPDATE_PUBLISHER}")
endif()

if(ORVANE_GUI)
    find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
    include(${wxWidgets_USE_FILE})
    if(CMAKE_CROSSCOMPILING)
        # The engine's headers are the same for every system; the build
        # machine's copy is taken on its own, never its other headers.
        find_path(ORVANE_HOST_VLC_INCLUDE vlc/vlc.h PATHS /usr/include REQUIRED
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
        file(COPY ${ORVANE_HOST_VLC_INCLUDE}/vlc DESTINATION ${CMAKE_BINARY_DIR}/vlc-include)
        set(LIBVLC_INCLUDE_DIR ${CMAKE_BINARY_DIR}/vlc-include)
    else()
        find_path(LIBVLC_INCLUDE_DIR vlc/vlc.h REQUIRED)
    endif()
    if(WIN32)
        set(engine_os windows)
    elseif(APPLE)
        set(engine_os macos)
    else()
        set(engine_os linux)
    endif()
    file(GLOB engine_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/player/engine/vlc/*.cpp)
    # Where the engine is found: one source per system.
    list(FILTER engine_sources EXCLUDE REGEX "/engine_location_[a-z]+\\.cpp$")
    add_library(orvane_engine_vlc STATIC ${engine_sources}
        ${PROJECT_SOURCE_DIR}/src/player/engine/vlc/engine_location_${engine_os}.cpp)
    target_include_directories(orvane_engine_vlc PRIVATE ${LIBVLC_INCLUDE_DIR})
    target_link_libraries(orvane_engine_vlc PUBLIC orvane_core orvane_platform)
    # libVLC's headers are the engine's alone; on Linux the system include
    # path makes them reachable from anywhere, so every build checks.
    add_custom_target(orvane_engine_include_check
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckEngineIncludes.cmake
        COMMENT "Checking that only the engine includes libVLC's headers")
    add_dependencies(orvane_engine_vlc orvane_engine_include_check)

    set(gui_sources "")
    foreach(sub IN LISTS ORVANE_SUBSYSTEMS)
        file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${sub}/gui/*.cpp)
        list(APPEND gui_sources ${found})
    endforeach()
    list(FILTER gui_sources EXCLUDE REGEX "/main\\.cpp$")
    add_library(orvane_gui OBJECT ${gui_sources})
    target_link_libraries(orvane_gui PUBLIC orvane_engine_vlc orvane_services ${wxWidgets_LIBRARIES})
    include(${PROJECT_SOURCE_DIR}/cmake/OrvaneIcons.cmake)
    add_dependencies(orvane_gui orvane_icons)
    if(NOT WIN32)
        # The windows' icon bundle is built into the program (Windows takes
        # it from the executable's resources).
        target_sources(orvane_gui PRIVATE ${ORVANE_ICON_HEADER})
        target_include_directories(orvane_gui PRIVATE ${CMAKE_BINARY_DIR}/generated)
    endif()
    if(NOT WIN32 AND NOT APPLE)
        pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
        # Xlib for the display's extension list (video output choice).
        pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
        target_link_libraries(orvane_gui PUBLIC PkgConfig::GTK3 PkgConfig::X11)
    endif()

    # The launcher (src/app/front): the start-up sequence, the instance
    # probe and the hand-off, linked without any GUI library so a second
    # launch never loads one. On Windows one executable holds the GUI too.
    add_executable(orvane-media-player src/app/front/main.cpp)
    if(WIN32)
        target_compile_definitions(orvane-media-player PRIVATE ORVANE_GUI_IN_EXE)
        target_link_libraries(orvane-media-player PRIVATE orvane_gui)
        # A window program (no console of its own); the resources carry the
        # toolkit's manifest (themed controls, DPI awareness) and the
        # version shown in the file's properties.
        enable_language(RC)
        set_target_properties(orvane-media-player PROPERTIES WIN32_EXECUTABLE TRUE)
        list(GET ORVANE_TYPE_ICON_FILES 0 ORVANE_AUDIO_ICON_FILE)
        list(GET ORVANE_TYPE_ICON_FILES 1 ORVANE_VIDEO_ICON_FILE)
        list(GET ORVANE_TYPE_ICON_FILES 2 ORVANE_LIST_ICON_FILE)
        configure_file(src/app/gui/windows_resources.rc.in windows_resources.rc @ONLY)
        target_sources(orvane-media-player PRIVATE ${CMAKE_BINARY_DIR}/windows_resources.rc)
        set_source_files_properties(${CMAKE_BINARY_DIR}/windows_resources.rc PROPERTIES
            OBJECT_DEPENDS "${ORVANE_ICON_FILE};${ORVANE_TYPE_ICON_FILES}")
        add_dependencies(orvane-media-player orvane_icons)
    else()
        # The GUI program the launcher becomes on a first launch, beside it.
        add_executable(orvane-media-player-gui src/app/gui/main.cpp)
        target_link_libraries(orvane-media-player-gui PRIVATE orvane_gui)
        target_link_libraries(orvane-media-player PRIVATE orvane_services)
        # The services' libraries (HTTP, signatures, ICU) are not needed by
        # the hand-off: only what it calls is loaded.
        target_link_options(orvane-media-player PRIVATE LINKER:--as-needed)
        add_dependencies(orvane-media-player orvane-media-player-gui)
    endif()
endif()

if(ORVANE_TESTS)
    enable_testing()
    add_subdirectory(tests)
endif()
# Benchmarks measure the program on the machine that builds it.
if(ORVANE_GUI AND ORVANE_SERVICES AND NOT CMAKE_CROSSCOMPILING)
    add_subdirectory(bench)
endif()
