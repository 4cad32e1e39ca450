# Installation and the Debian package of the Linux program:
#   cmake --install <build>            the program and its desktop files
#   cmake --build <build> -t package   orvane-media-player_<version>_<arch>.deb
include(GNUInstallDirs)

# Names the menu entry, the icon and the AppStream component alike.
set(ORVANE_APP_ID invalid.orvane.MediaPlayer)
set(ORVANE_PACKAGE_MAINTAINER "Orvane <paquetes@orvane.invalid>" CACHE STRING
    "Maintainer of the Debian package (name and address)")
# The release of this version, for the AppStream metadata and the package's
# change log; moves with the project version.
set(ORVANE_RELEASE_DATE 2026-12-21)
set(ORVANE_RELEASE_DATE_RFC2822 "Mon, 21 Dec 2026 00:00:00 +0000")

install(TARGETS orvane-media-player RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The GUI program the launcher becomes, in the private folder where the
# launcher looks for it (bin/../lib/orvane-media-player).
if(TARGET orvane-media-player-gui)
    install(TARGETS orvane-media-player-gui RUNTIME DESTINATION lib/orvane-media-player)
endif()
add_subdirectory(data)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane-media-player)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reproductor de audio, vídeo y radio por internet")
set(CPACK_PACKAGE_DESCRIPTION
    "Un reproductor de escritorio con una sola ventana: un área de vídeo, una
barra de reproducción y una lista de reproducción. Reproduce archivos de
audio y vídeo, carpetas enteras y listas M3U con libVLC, guarda una lista
personal de radios por internet y explora el directorio público de
emisoras. Una segunda apertura entrega sus archivos a la ventana abierta.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from dpkg-shlibdeps. libVLC is
# opened at run time, so it and the plugins that decode and show media are
# named here; the certificates serve the HTTPS fetches and xdg-open starts
# a downloaded installer. GTK's file and folder choosers take their words
# from GTK's message catalogue, which the program reads in Spanish: its
# Spanish catalogue comes with libgtk-3-common.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libvlc5 (>= 3.0), libvlccore9 (>= 3.0), vlc-plugin-base (>= 3.0), vlc-plugin-video-output (>= 3.0), libgtk-3-common, ca-certificates, xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
