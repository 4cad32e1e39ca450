# Gathers the licence texts of a bundled engine, at build time:
#   cmake -DVLC_DIR=<dir> -DINTRO=<file> -DOUT_DIR=<dir> -DOUT_PAGE=<file> -P engine_licences.cmake
# copies every COPYING* and LICENSE* file of VLC_DIR into OUT_DIR (installed
# beside the engine) and writes OUT_PAGE, the installer's licence page: the
# Spanish introduction (UTF-8 with its byte-order mark, which the installer
# needs to read it as UTF-8) followed by each text. A folder without any
# licence text is refused: the engine may not be handed on without it.
file(GLOB texts LIST_DIRECTORIES false "${VLC_DIR}/COPYING*" "${VLC_DIR}/LICENSE*")
if(NOT texts)
    message(FATAL_ERROR "ORVANE_BUNDLE_VLC_DIR has no licence text (COPYING.txt): ${VLC_DIR}")
endif()
file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
file(READ "${INTRO}" page)
foreach(text IN LISTS texts)
    get_filename_component(name "${text}" NAME)
    file(COPY "${text}" DESTINATION "${OUT_DIR}")
    file(READ "${text}" body)
    string(APPEND page "\n\n======== ${name} ========\n\n${body}")
endforeach()
file(WRITE "${OUT_PAGE}" "${page}")
