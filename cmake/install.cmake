# What a user gets: the programs (also all that `make run` builds), the client kit, the docs
# and examples, man pages and a desktop entry; `make package` packs it into a Debian package.
include(GNUInstallDirs)

set(QV_PROGRAMS qvrender pixconv wireframe bouncing)
if(TARGET Terminal)
  list(PREPEND QV_PROGRAMS Terminal)
endif()

# `make run` builds these and bouncing's icon.raw, never a test.
add_custom_target(programs)
add_dependencies(programs ${QV_PROGRAMS} icon_raw)

install(TARGETS ${QV_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# bouncing reads icon.raw from its working folder: the desktop entry starts Terminal there.
set(QV_DATA ${CMAKE_INSTALL_DATADIR}/quorvane)
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/icon.raw DESTINATION ${QV_DATA})

# The kit, the guide and the examples come with the tree; each is installed once it is there.
set(QV_DOC ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvane)
if(EXISTS ${PROJECT_SOURCE_DIR}/kit/quorvane.h)
  install(FILES ${PROJECT_SOURCE_DIR}/kit/quorvane.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/kit/python)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/kit/python/ DESTINATION ${QV_DATA}/python
    PATTERN __pycache__ EXCLUDE PATTERN *.egg-info EXCLUDE PATTERN build EXCLUDE
    PATTERN .gitignore EXCLUDE)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/examples)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${QV_DOC}/examples
    USE_SOURCE_PERMISSIONS PATTERN __pycache__ EXCLUDE)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${QV_DOC})
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/protocol.md)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/protocol.md DESTINATION ${QV_DOC})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/docs/man/Terminal.1 ${PROJECT_SOURCE_DIR}/docs/man/qvrender.1
  ${PROJECT_SOURCE_DIR}/docs/man/pixconv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The entry names the data folder by its absolute path, known only when installing (a package
# installs under another prefix than the build's).
set(QV_DESKTOP ${CMAKE_BINARY_DIR}/packaging/quorvane-terminal.desktop)
install(CODE "
  set(QV_DATA_PATH \"\${CMAKE_INSTALL_PREFIX}/${QV_DATA}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/quorvane-terminal.desktop\"
    \"${QV_DESKTOP}\" @ONLY)")
install(FILES ${QV_DESKTOP} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/logo.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME quorvane-terminal.png)

if(NOT WIN32)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME quorvane)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_CONTACT "Quorvane I developers <quorvane@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "small graphical terminal in which programs draw and beep by writing bytes")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Terminal opens one window with a console and a tiny shell; a program whose first output\nbyte is 0x01 takes the window over and draws and plays sound by writing a binary command\nstream. Comes with qvrender (a stream to a PNG, and a stream checker), pixconv, two\ndemos and the client kit.")
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  # The libraries the programs link decide the dependencies (SDL2, libX11, the C++ runtime).
  find_program(QV_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(QV_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libx11-6, libstdc++6, libc6")
  endif()
  include(CPack)
endif()
