# `cmake --install` lays Cirrodyn out as a desktop program: the programs in bin, what they come
# with (the Excel helper and template, the help pages) in share/cirrodyn, where programFile()
# finds it, and a desktop entry, icon and MIME type that open race logs (*.qrl) from the file
# manager.
# The icon is the about box's logo, drawn at build time in the sizes desktops look for.
set(CIRRODYN_ICON_SIZES 32 48 64 128 256)
set(icon_files)
foreach(size ${CIRRODYN_ICON_SIZES})
  list(APPEND icon_files ${CMAKE_BINARY_DIR}/icons/cirrodyn-${size}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
                   COMMAND draw-pictures --icons ${CMAKE_BINARY_DIR}/icons ${CIRRODYN_ICON_SIZES}
                   DEPENDS draw-pictures
                   COMMENT "Drawing the desktop icons")
add_custom_target(icons ALL DEPENDS ${icon_files})

install(TARGETS cirrodyn nubilo cirrodyn-settings RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/src/racelog/cirrodyn-calc.py
              ${CMAKE_SOURCE_DIR}/src/racelog/Kestrowmotors.xls
        DESTINATION ${CIRRODYN_SHARE_DIR})
# The help pages with their pictures, made at build time (src/app/CMakeLists.txt).
install(DIRECTORY ${CMAKE_BINARY_DIR}/help/ DESTINATION ${CIRRODYN_SHARE_DIR}/help)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cirrodyn)

install(FILES ${CMAKE_SOURCE_DIR}/desktop/cirrodyn.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/cirrodyn.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(size ${CIRRODYN_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/cirrodyn-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME cirrodyn.png)
endforeach()

# Installed straight into a prefix (no DESTDIR, as a package build uses), the desktop learns the
# new type and entry at once; a tool that is missing is skipped.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    find_program(update_mime update-mime-database)
    if(update_mime)
      execute_process(COMMAND ${update_mime} "${CMAKE_INSTALL_PREFIX}/share/mime"
                      OUTPUT_QUIET ERROR_QUIET)
    endif()
    find_program(update_desktop update-desktop-database)
    if(update_desktop)
      execute_process(COMMAND ${update_desktop} "${CMAKE_INSTALL_PREFIX}/share/applications"
                      OUTPUT_QUIET ERROR_QUIET)
    endif()
  endif()
]])
