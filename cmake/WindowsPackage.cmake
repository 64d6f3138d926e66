# The Windows build's packages (target windows_packages, in package/): the zip
# qmoview-<version>-win64.zip (both programs, the README and the licence as text with
# CR LF) and the NSIS installer qmoview-<version>-win64-setup.exe; and
# qmo_windows_resources, the viewer's icon and version resources. The programs link
# statically, so nothing else goes with them.
enable_language(RC)
set(QMO_WIN_PACKAGING ${PROJECT_SOURCE_DIR}/packaging/windows)
set(QMO_WIN_GEN ${PROJECT_BINARY_DIR}/windows)
set(QMO_WIN_ICON ${QMO_WIN_GEN}/qmoview.ico)
file(MAKE_DIRECTORY ${QMO_WIN_GEN})

find_program(RSVG_CONVERT rsvg-convert)
find_program(ICOTOOL icotool)
find_program(MAKENSIS makensis)
if(NOT RSVG_CONVERT OR NOT ICOTOOL OR NOT MAKENSIS)
  message(FATAL_ERROR "The Windows packages need rsvg-convert (librsvg2-bin), icotool (icoutils) "
                      "and makensis (nsis): run scripts/deps.sh --windows")
endif()

# The icon drawn from the SVG at the sizes Explorer asks for; 256 px stored as PNG.
set(QMO_ICON_SIZES 16 24 32 48 64 128)
set(QMO_ICON_PNGS)
set(QMO_ICON_DRAW)
foreach(size IN LISTS QMO_ICON_SIZES ITEMS 256)
  set(png ${QMO_WIN_GEN}/icon-${size}.png)
  list(APPEND QMO_ICON_DRAW COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PROJECT_SOURCE_DIR}/data/qmoview.svg)
  if(NOT size EQUAL 256)
    list(APPEND QMO_ICON_PNGS ${png})
  endif()
endforeach()

configure_file(${QMO_WIN_PACKAGING}/qmoview.rc.in ${QMO_WIN_GEN}/qmoview.rc @ONLY)

# Adds the icon and version resources to TARGET (called where TARGET is defined, as
# the icon's custom command must be in that directory).
function(qmo_windows_resources target)
  add_custom_command(
    OUTPUT ${QMO_WIN_ICON}
    ${QMO_ICON_DRAW}
    COMMAND ${ICOTOOL} -c -o ${QMO_WIN_ICON} ${QMO_ICON_PNGS} -r ${QMO_WIN_GEN}/icon-256.png
    DEPENDS ${PROJECT_SOURCE_DIR}/data/qmoview.svg
    COMMENT "Drawing the Windows icon"
    VERBATIM)
  target_sources(${target} PRIVATE ${QMO_WIN_GEN}/qmoview.rc)
  set_source_files_properties(${QMO_WIN_GEN}/qmoview.rc PROPERTIES OBJECT_DEPENDS ${QMO_WIN_ICON})
endfunction()

# What both packages hold, in stage/: the programs stripped, the texts with CR LF.
set(QMO_WIN_PACKAGE qmoview-${PROJECT_VERSION}-win64)
set(QMO_WIN_STAGE ${QMO_WIN_GEN}/stage/${QMO_WIN_PACKAGE})
set(QMO_WIN_OUT ${PROJECT_BINARY_DIR}/package)
set(QMO_WIN_ZIP ${QMO_WIN_OUT}/${QMO_WIN_PACKAGE}.zip)
set(QMO_WIN_SETUP ${QMO_WIN_OUT}/${QMO_WIN_PACKAGE}-setup.exe)
set(QMO_WIN_TEXTS ${QMO_WIN_STAGE}/README.txt ${QMO_WIN_STAGE}/LICENSE.txt)
add_custom_command(
  OUTPUT ${QMO_WIN_STAGE}/qmoview.exe ${QMO_WIN_STAGE}/qmotool.exe ${QMO_WIN_TEXTS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QMO_WIN_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QMO_WIN_STAGE}
  COMMAND ${CMAKE_STRIP} -o ${QMO_WIN_STAGE}/qmoview.exe $<TARGET_FILE:qmoview>
  COMMAND ${CMAKE_STRIP} -o ${QMO_WIN_STAGE}/qmotool.exe $<TARGET_FILE:qmotool>
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.md -DOUT=${QMO_WIN_STAGE}/README.txt
          -P ${QMO_WIN_PACKAGING}/crlf.cmake
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/data/copyright -DOUT=${QMO_WIN_STAGE}/LICENSE.txt
          -P ${QMO_WIN_PACKAGING}/crlf.cmake
  DEPENDS qmoview qmotool ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/data/copyright
          ${QMO_WIN_PACKAGING}/crlf.cmake
  COMMENT "Gathering the Windows package's files"
  VERBATIM)

add_custom_command(
  OUTPUT ${QMO_WIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QMO_WIN_OUT}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${QMO_WIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${QMO_WIN_ZIP} --format=zip ${QMO_WIN_PACKAGE}
  WORKING_DIRECTORY ${QMO_WIN_GEN}/stage
  DEPENDS ${QMO_WIN_STAGE}/qmoview.exe ${QMO_WIN_STAGE}/qmotool.exe ${QMO_WIN_TEXTS}
  COMMENT "Packing ${QMO_WIN_PACKAGE}.zip"
  VERBATIM)

add_custom_command(
  OUTPUT ${QMO_WIN_SETUP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QMO_WIN_OUT}
  COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${QMO_WIN_STAGE} -DICON=${QMO_WIN_ICON}
          -DOUTFILE=${QMO_WIN_SETUP} ${QMO_WIN_PACKAGING}/qmoview.nsi
  DEPENDS ${QMO_WIN_STAGE}/qmoview.exe ${QMO_WIN_STAGE}/qmotool.exe ${QMO_WIN_TEXTS}
          ${QMO_WIN_PACKAGING}/qmoview.nsi ${QMO_WIN_ICON}
  COMMENT "Writing the installer ${QMO_WIN_PACKAGE}-setup.exe"
  VERBATIM)

add_custom_target(windows_packages DEPENDS ${QMO_WIN_ZIP} ${QMO_WIN_SETUP})
