# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# The whole program needs the static libraries that
# scripts/build-windows-deps.sh makes; its last output line is a cache file:
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -C "$(scripts/build-windows-deps.sh | tail -n1)"
# Without it only the core rules and the platform layer can be built
# (-DORVANE_GUI=OFF -DORVANE_SERVICES=OFF).
# Test executables run under Wine through CMAKE_CROSSCOMPILING_EMULATOR, in a
# Wine prefix of the build's own so that no user's ~/.wine is touched.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVANE_MINGW_TRIPLE} ${ORVANE_WIN_DEPS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the target only: the static libraries built for it
# (ORVANE_WIN_DEPS_PREFIXES, from scripts/build-windows-deps.sh) and MinGW's
# own, never the build machine's. The environment is the process's own, and
# the compiler checks read this file again in projects of theirs that know
# nothing of the prefixes: only the real project sets it.
get_property(_orvane_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT _orvane_in_try_compile)
    set(_orvane_pc_dirs /usr/${ORVANE_MINGW_TRIPLE}/lib/pkgconfig)
    foreach(_orvane_prefix IN LISTS ORVANE_WIN_DEPS_PREFIXES)
        list(PREPEND _orvane_pc_dirs ${_orvane_prefix}/lib/pkgconfig)
    endforeach()
    string(REPLACE ";" ":" _orvane_pc_dirs "${_orvane_pc_dirs}")
    set(ENV{PKG_CONFIG_LIBDIR} "${_orvane_pc_dirs}")
    set(ENV{PKG_CONFIG_PATH} "")
endif()

# Unicode Win32 entry points throughout, and Windows 10 as the oldest target
# (LCMapStringEx, GetExtendedTcpTable).
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
# The compiler's runtime (libstdc++, libgcc, winpthread) is linked in, so a
# program or library runs from any folder without MinGW's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

find_program(ORVANE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ORVANE_WINE)
    set(ORVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
        "Wine prefix in which the cross-built tests run")
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env WINEPREFIX=${ORVANE_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
        ${ORVANE_WINE})
endif()
