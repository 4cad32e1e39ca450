# The Windows installer (NSIS) and Authenticode signing. Included from the
# top-level CMakeLists.txt in Windows builds, in its scope, so that signing
# can be added to the program's own target as a post-build step.
#
# Cache settings:
#   ORVANE_SIGN_PKCS12, ORVANE_SIGN_PASSWORD_FILE
#       a PKCS#12 file with the code-signing certificate and its key, and a
#       file holding its password: the program, the installer and the
#       uninstaller are signed with them. Without them all are unsigned.
#   ORVANE_SIGN_TIMESTAMP_URL
#       an RFC 3161 time-stamp server for the signatures (optional; without
#       one a signature is valid only while its certificate is).
#   ORVANE_BUNDLE_VLC_DIR
#       a 64-bit VLC 3 folder: its libvlc.dll, libvlccore.dll and plugins\
#       are installed beside the program, with its licence texts (COPYING*,
#       LICENSE*; at least one is required) in "Licencias de VLC".
set(ORVANE_INSTALLER_DIR ${CMAKE_CURRENT_LIST_DIR})

find_program(ORVANE_MAKENSIS makensis REQUIRED)
find_program(ORVANE_OSSLSIGNCODE osslsigncode)

set(ORVANE_SIGN_PKCS12 "" CACHE FILEPATH
    "PKCS#12 file with the Authenticode certificate and key for the Windows program and installer")
set(ORVANE_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of ORVANE_SIGN_PKCS12")
set(ORVANE_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp server for the signatures (optional)")
set(ORVANE_BUNDLE_VLC_DIR "" CACHE PATH
    "64-bit VLC folder whose libvlc.dll, libvlccore.dll and plugins are installed beside the program")

# Sets `var` to the command that signs `file` in place.
function(orvane_sign_command var file pkcs12 password_file)
    if(NOT ORVANE_OSSLSIGNCODE)
        message(FATAL_ERROR "osslsigncode is needed to sign ${file}")
    endif()
    set(${var} ${CMAKE_COMMAND} -DFILE=${file} -DPKCS12=${pkcs12}
        -DPASSWORD_FILE=${password_file} -DTIMESTAMP_URL=${ORVANE_SIGN_TIMESTAMP_URL}
        -DOSSLSIGNCODE=${ORVANE_OSSLSIGNCODE} -P ${ORVANE_INSTALLER_DIR}/sign.cmake PARENT_SCOPE)
endfunction()

# orvane_add_installer(<target> [ALL] PROGRAM <target or exe> OUTPUT <file>
#                      [VERSION <v>] [VLC_DIR <dir>]
#                      [PKCS12 <file> PASSWORD_FILE <file>] [DEPENDS <...>])
# Builds an installer of the program into OUTPUT; with PKCS12 the program,
# the installer and its uninstaller are signed.
function(orvane_add_installer target)
    cmake_parse_arguments(arg "ALL" "PROGRAM;OUTPUT;VERSION;VLC_DIR;PKCS12;PASSWORD_FILE" "DEPENDS" ${ARGN})
    if(NOT arg_VERSION)
        set(arg_VERSION ${PROJECT_VERSION})
    endif()
    set(depends ${ORVANE_INSTALLER_DIR}/orvane-media-player.nsi ${arg_DEPENDS})
    if(TARGET ${arg_PROGRAM})
        # The program is installed without its debugging information (about
        # three quarters of the built file); stripping drops a signature, so
        # the stripped copy is signed on its own.
        set(program ${CMAKE_CURRENT_BINARY_DIR}/${target}-program/orvane-media-player.exe)
        set(sign_program "")
        if(arg_PKCS12)
            orvane_sign_command(sign_program ${program} ${arg_PKCS12} ${arg_PASSWORD_FILE})
            list(PREPEND sign_program COMMAND)
        endif()
        add_custom_command(OUTPUT ${program}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${target}-program
            COMMAND ${CMAKE_STRIP} -o ${program} $<TARGET_FILE:${arg_PROGRAM}>
            ${sign_program}
            DEPENDS ${arg_PROGRAM} ${arg_PKCS12} ${arg_PASSWORD_FILE}
            COMMENT "Preparing the program for ${target}"
            VERBATIM)
    else()
        set(program ${arg_PROGRAM})
    endif()
    list(APPEND depends ${program})
    set(defines -DVERSION=${arg_VERSION} -DPROGRAM_EXE=${program} -DOUTFILE=${arg_OUTPUT}
        -DAPP_ICON=${ORVANE_ICON_FILE} -DSERVER_BASE=${ORVANE_SERVER_BASE})
    list(APPEND depends ${ORVANE_ICON_FILE})
    if(arg_VLC_DIR)
        # The engine's licence texts, installed beside it and shown on the
        # licence page.
        set(licence_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-licences)
        set(licence_page ${CMAKE_CURRENT_BINARY_DIR}/${target}-licence-page.txt)
        add_custom_command(OUTPUT ${licence_page}
            COMMAND ${CMAKE_COMMAND} -DVLC_DIR=${arg_VLC_DIR}
                -DINTRO=${ORVANE_INSTALLER_DIR}/engine-licence-intro.txt
                -DOUT_DIR=${licence_dir} -DOUT_PAGE=${licence_page}
                -P ${ORVANE_INSTALLER_DIR}/engine_licences.cmake
            DEPENDS ${ORVANE_INSTALLER_DIR}/engine-licence-intro.txt
                ${ORVANE_INSTALLER_DIR}/engine_licences.cmake ${arg_VLC_DIR}/libvlc.dll
            COMMENT "Gathering the bundled engine's licence texts for ${target}"
            VERBATIM)
        list(APPEND defines -DVLC_DIR=${arg_VLC_DIR} -DVLC_LICENSE_DIR=${licence_dir}
            -DVLC_LICENSE_PAGE=${licence_page})
        list(APPEND depends ${arg_VLC_DIR}/libvlc.dll ${arg_VLC_DIR}/libvlccore.dll ${licence_page})
    endif()
    set(sign_installer "")
    if(arg_PKCS12)
        orvane_sign_command(sign_uninstaller "\"%1\"" ${arg_PKCS12} ${arg_PASSWORD_FILE})
        list(JOIN sign_uninstaller " " sign_uninstaller)
        list(APPEND defines "-DUNINST_SIGN=${sign_uninstaller}")
        orvane_sign_command(sign_installer ${arg_OUTPUT} ${arg_PKCS12} ${arg_PASSWORD_FILE})
        list(PREPEND sign_installer COMMAND)
        list(APPEND depends ${arg_PKCS12} ${arg_PASSWORD_FILE})
    endif()
    get_filename_component(name ${arg_OUTPUT} NAME)
    add_custom_command(OUTPUT ${arg_OUTPUT}
        COMMAND ${ORVANE_MAKENSIS} -V2 -WX ${defines} ${ORVANE_INSTALLER_DIR}/orvane-media-player.nsi
        ${sign_installer}
        DEPENDS ${depends}
        COMMENT "Building the installer ${name}"
        VERBATIM)
    set(all "")
    if(arg_ALL)
        set(all ALL)
    endif()
    add_custom_target(${target} ${all} DEPENDS ${arg_OUTPUT})
endfunction()

set(ORVANE_SIGNING OFF)
if(ORVANE_SIGN_PKCS12 OR ORVANE_SIGN_PASSWORD_FILE)
    if(NOT ORVANE_SIGN_PKCS12 OR NOT ORVANE_SIGN_PASSWORD_FILE)
        message(FATAL_ERROR "ORVANE_SIGN_PKCS12 and ORVANE_SIGN_PASSWORD_FILE go together")
    endif()
    foreach(file ${ORVANE_SIGN_PKCS12} ${ORVANE_SIGN_PASSWORD_FILE})
        if(NOT EXISTS ${file})
            message(FATAL_ERROR "Code-signing file not found: ${file}")
        endif()
    endforeach()
    set(ORVANE_SIGNING ON)
endif()

if(TARGET orvane-media-player)
    set(ORVANE_INSTALLER_FILE
        ${CMAKE_BINARY_DIR}/orvane-media-player-${PROJECT_VERSION}-setup.exe)
    set(signing_args "")
    if(ORVANE_SIGNING)
        orvane_sign_command(sign_program $<TARGET_FILE:orvane-media-player>
            ${ORVANE_SIGN_PKCS12} ${ORVANE_SIGN_PASSWORD_FILE})
        add_custom_command(TARGET orvane-media-player POST_BUILD COMMAND ${sign_program}
            COMMENT "Signing orvane-media-player.exe" VERBATIM)
        set(signing_args PKCS12 ${ORVANE_SIGN_PKCS12} PASSWORD_FILE ${ORVANE_SIGN_PASSWORD_FILE})
        message(STATUS "Windows program and installer: signed with ${ORVANE_SIGN_PKCS12}")
    else()
        message(STATUS "Windows program and installer: UNSIGNED "
                       "(set ORVANE_SIGN_PKCS12 and ORVANE_SIGN_PASSWORD_FILE to sign them)")
    endif()
    set(vlc_args "")
    if(ORVANE_BUNDLE_VLC_DIR)
        foreach(file libvlc.dll libvlccore.dll plugins)
            if(NOT EXISTS ${ORVANE_BUNDLE_VLC_DIR}/${file})
                message(FATAL_ERROR "ORVANE_BUNDLE_VLC_DIR has no ${file}: ${ORVANE_BUNDLE_VLC_DIR}")
            endif()
        endforeach()
        set(vlc_args VLC_DIR ${ORVANE_BUNDLE_VLC_DIR})
        message(STATUS "Windows installer: bundles the engine from ${ORVANE_BUNDLE_VLC_DIR}")
    endif()
    orvane_add_installer(orvane_installer ALL PROGRAM orvane-media-player
        OUTPUT ${ORVANE_INSTALLER_FILE} ${vlc_args} ${signing_args})
else()
    message(STATUS "Windows installer: not built (the build has no orvane-media-player target)")
endif()

if(ORVANE_TESTS)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/installer ${CMAKE_BINARY_DIR}/tests/installer)
endif()
