# `cmake --install` (GNUInstallDirs; DESTDIR and CMAKE_INSTALL_PREFIX honoured): the two
# programs, the launcher, the icons, the AppStream metadata, the manual pages, the MIME
# package, the thumbnailer entry and the two image modules, and the Debian package built
# from the same tree by `cpack -G DEB`.
set(QMO_APP_ID io.github.qmoview.QmoView)
set(QMO_DATA ${PROJECT_SOURCE_DIR}/data)
set(QMO_GEN ${PROJECT_BINARY_DIR}/data)
file(MAKE_DIRECTORY ${QMO_GEN})

find_program(HELP2MAN help2man)
find_program(RSVG_CONVERT rsvg-convert)
find_program(GZIP gzip REQUIRED)
if(NOT HELP2MAN OR NOT RSVG_CONVERT)
  message(FATAL_ERROR "Installing needs help2man and rsvg-convert (librsvg2-bin): run scripts/deps.sh")
endif()

# Manual pages from the programs' own --help and --version, so they stay true.
set(QMO_MANPAGES)
foreach(prog qmoview qmotool)
  if(prog STREQUAL "qmoview")
    set(what "view a game's 3D model files and their textures")
  else()
    set(what "read a game's model and texture files from the command line")
  endif()
  # help2man runs the program under its own name through the layout filter.
  file(GENERATE OUTPUT ${QMO_GEN}/help/${prog}
       CONTENT "#!/bin/sh\nexec sh ${PROJECT_SOURCE_DIR}/cmake/help-for-man.sh $<TARGET_FILE:${prog}> \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  add_custom_command(
    OUTPUT ${QMO_GEN}/${prog}.1.gz
    # A short source: the --version line would overrun the footer's middle.
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1 "--name=${what}"
            "--source=${prog} ${PROJECT_VERSION}"
            --include=${QMO_DATA}/${prog}.h2m --output=${QMO_GEN}/${prog}.1 ${QMO_GEN}/help/${prog}
    COMMAND ${GZIP} -9nf ${QMO_GEN}/${prog}.1
    DEPENDS ${prog} ${QMO_DATA}/${prog}.h2m ${PROJECT_SOURCE_DIR}/cmake/help-for-man.sh
    COMMENT "Writing the manual page ${prog}(1)"
    VERBATIM)
  list(APPEND QMO_MANPAGES ${QMO_GEN}/${prog}.1.gz)
endforeach()

add_custom_command(
  OUTPUT ${QMO_GEN}/qmoview.png
  COMMAND ${RSVG_CONVERT} -w 256 -h 256 -o ${QMO_GEN}/qmoview.png ${QMO_DATA}/qmoview.svg
  DEPENDS ${QMO_DATA}/qmoview.svg
  COMMENT "Drawing the 256 px icon")

configure_file(${QMO_DATA}/${QMO_APP_ID}.metainfo.xml ${QMO_GEN}/${QMO_APP_ID}.metainfo.xml @ONLY)
configure_file(${QMO_DATA}/changelog.in ${QMO_GEN}/changelog @ONLY)
add_custom_command(
  OUTPUT ${QMO_GEN}/changelog.gz
  COMMAND ${GZIP} -9nkf ${QMO_GEN}/changelog
  DEPENDS ${QMO_GEN}/changelog)

add_custom_target(install_data ALL DEPENDS ${QMO_MANPAGES} ${QMO_GEN}/qmoview.png ${QMO_GEN}/changelog.gz)

install(TARGETS qmoview qmotool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QMO_DATA}/${QMO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QMO_GEN}/${QMO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QMO_DATA}/qmoview.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QMO_GEN}/qmoview.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${QMO_MANPAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QMO_DATA}/qmoview-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME qmoview.xml)
install(FILES ${QMO_DATA}/qmoview.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES ${QMO_DATA}/copyright ${QMO_GEN}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The image modules, where the toolkits look under the prefix (the system's own
# directories for /usr). In the package, gdk-pixbuf's trigger on its loader directory
# rebuilds the loader cache; Qt finds plugins without a cache.
install(TARGETS qmo_pixbufloader LIBRARY DESTINATION ${QMO_PIXBUF_LOADER_DIR})
install(TARGETS qmo_qt_gct LIBRARY DESTINATION ${QMO_QT_IMAGEFORMATS_DIR})
# qmotool's QtGui and GL modules, where qmotool looks for them relative to itself.
install(TARGETS qmo_tool_gui LIBRARY DESTINATION ${QMOTOOL_GUI_MODULE_DIR})
if(TARGET qmo_tool_gl)
  install(TARGETS qmo_tool_gl LIBRARY DESTINATION ${QMOTOOL_GUI_MODULE_DIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qmoview)
set(CPACK_PACKAGE_VENDOR "The qmoview developers")
set(QMO_PACKAGE_MAINTAINER "The qmoview developers <qmoview@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${QMO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for a game's 3D model files")
set(CPACK_PACKAGE_DESCRIPTION "QMO View lists the model files (*.qmo) of a game directory, reads the chosen
one and shows it in an OpenGL window, textured from the game's compressed
textures or as a wireframe, turned with the mouse or the keyboard.

The package also holds qmotool, which gives the model reader and the
texture decoder to scripts, and image modules for gdk-pixbuf and Qt, through
which image viewers and file managers open the textures (*.gct) and show
their thumbnails; gdk-pixbuf's trigger registers its loader.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its X11 platform plugin at run time, out of sight of shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)

if(QMO_TESTS)
  add_test(NAME InstallTreeAndPackage
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/check_package.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(InstallTreeAndPackage PROPERTIES LABELS package)
endif()
