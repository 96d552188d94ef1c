# The Debian package (cpack -G DEB in a build configured with VLM_PACKAGE_MANAGED; see
# scripts/make-deb.sh): installed into /usr, dependencies read from the program's libraries.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "A package build installs into /usr (-DCMAKE_INSTALL_PREFIX=/usr)")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME radio-velmora-player)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Radio Velmora <player@${VLM_IDENTIFIER_DOMAIN}>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VLM_WEBSITE_ORIGIN}/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop player for the Radio Velmora internet radio station")
set(CPACK_PACKAGE_DESCRIPTION
  "Plays the live stream of the independent station Radio Velmora and shows the
track on air with its artwork and a live waveform, the day's programme, the
weekly Saturday mixes, the label's releases and the tracks the listener liked.
It keeps a tray item while its window is hidden, answers the desktop's media
controls and announces each new track.")
# dpkg-shlibdeps reads the libraries the program links; playback inside the web view also needs
# GStreamer's plugins, which no binary links, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
