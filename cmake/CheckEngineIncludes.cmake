# Fails when a source outside the libVLC engine includes a libVLC header.
# On Linux those headers lie in the system's include path, so the engine
# target's private include folder alone does not keep them out.
#   cmake -DSOURCE_DIR=<project>/src -P CheckEngineIncludes.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.hpp")
set(offenders "")
foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
    if(relative MATCHES "^player/engine/vlc/")
        continue()
    endif()
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]vlc/")
    if(lines)
        list(APPEND offenders "src/${relative}")
    endif()
endforeach()
if(offenders)
    list(JOIN offenders "\n  " listed)
    message(FATAL_ERROR "libVLC headers included outside src/player/engine/vlc/:\n  ${listed}")
endif()
