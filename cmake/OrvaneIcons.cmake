# The program's icons, drawn at build time from the SVGs under data/icons/
# so that no bitmap can drift from its drawing:
#   ORVANE_ICON_SVG            the program's own drawing
#   ORVANE_ICON_FILE           (Windows) the program's .ico: 16, 20, 24, 32,
#                              40, 48, 64 and 256 px, the sizes Windows asks
#                              for at 100 to 200 % (the 256 one kept as PNG)
#   ORVANE_TYPE_ICON_FILES     (Windows) one .ico per kind of file the program
#                              opens: audio, video, list
#   orvane_program_icon_pngs   (other systems) a header that holds the
#                              program's icon as PNGs for the windows' icon
#                              bundle (the title bar, the switcher and
#                              _NET_WM_ICON take the size they need)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(ORVANE_ICON_SVG ${PROJECT_SOURCE_DIR}/data/icons/invalid.orvane.MediaPlayer.svg)
set(ORVANE_ICON_DIR ${CMAKE_BINARY_DIR}/icons)

# Sets `out_var` to the PNGs of `svg` drawn at each of the sizes given, named
# <name>-<size>.png in the icon folder.
function(orvane_draw_icon out_var name svg)
    set(pngs "")
    foreach(size IN LISTS ARGN)
        set(png ${ORVANE_ICON_DIR}/${name}-${size}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVANE_ICON_DIR}
            COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
            DEPENDS ${svg}
            COMMENT "Drawing ${name} at ${size} px" VERBATIM)
        list(APPEND pngs ${png})
    endforeach()
    set(${out_var} ${pngs} PARENT_SCOPE)
endfunction()

if(WIN32)
    find_program(ICOTOOL icotool REQUIRED)
    set(ico_sizes 16 20 24 32 40 48 64 256)
    # Sets `out_var` to the .ico of `svg` in every size above.
    function(orvane_windows_icon out_var name svg)
        orvane_draw_icon(pngs ${name} ${svg} ${ico_sizes})
        list(POP_BACK pngs big)
        set(ico ${ORVANE_ICON_DIR}/${name}.ico)
        add_custom_command(OUTPUT ${ico}
            COMMAND ${ICOTOOL} -c -o ${ico} ${pngs} -r ${big}
            DEPENDS ${pngs} ${big}
            COMMENT "Packing ${name}.ico" VERBATIM)
        set(${out_var} ${ico} PARENT_SCOPE)
    endfunction()
    orvane_windows_icon(ORVANE_ICON_FILE orvane-media-player ${ORVANE_ICON_SVG})
    set(ORVANE_TYPE_ICON_FILES "")
    foreach(kind audio video list)
        orvane_windows_icon(ico ${kind} ${PROJECT_SOURCE_DIR}/data/icons/types/${kind}.svg)
        list(APPEND ORVANE_TYPE_ICON_FILES ${ico})
    endforeach()
    add_custom_target(orvane_icons DEPENDS ${ORVANE_ICON_FILE} ${ORVANE_TYPE_ICON_FILES})
else()
    orvane_draw_icon(pngs program ${ORVANE_ICON_SVG} 16 24 32 48 64 128 256)
    set(header ${CMAKE_BINARY_DIR}/generated/program_icon_pngs.h)
    add_custom_command(OUTPUT ${header}
        COMMAND ${CMAKE_COMMAND} -DOUT=${header} "-DPNGS=${pngs}"
                -P ${PROJECT_SOURCE_DIR}/cmake/embed_pngs.cmake
        DEPENDS ${pngs} ${PROJECT_SOURCE_DIR}/cmake/embed_pngs.cmake
        COMMENT "Embedding the program's icon" VERBATIM)
    add_custom_target(orvane_icons DEPENDS ${header})
    set(ORVANE_ICON_HEADER ${header})
endif()
