# Installs the build into WORK/usr and checks what landed there.
# cmake -DBUILD=... -DSOURCE=... -DVERSION=... -DWORK=... -P install.cmake
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/expect.cmake)
set(prefix ${WORK}/usr)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
expect("cmake --install: status (${err})" "${rc}" 0)

set(wanted
  share/quorvane/icon.raw
  share/doc/quorvane/README.md
  share/man/man1/Terminal.1 share/man/man1/qvrender.1 share/man/man1/pixconv.1
  share/applications/quorvane-terminal.desktop
  share/icons/hicolor/64x64/apps/quorvane-terminal.png)
foreach(program Terminal qvrender pixconv wireframe bouncing)
  list(APPEND wanted bin/${program})
  execute_process(COMMAND ${prefix}/bin/${program} --version OUTPUT_VARIABLE out
    RESULT_VARIABLE rc)
  expect("installed ${program} --version" "${rc}: ${out}" "0: ${program} ${VERSION}\n")
endforeach()
# The kit's pieces are installed once the tree has them.
if(EXISTS ${SOURCE}/kit/quorvane.h)
  list(APPEND wanted include/quorvane.h)
endif()
if(EXISTS ${SOURCE}/docs/protocol.md)
  list(APPEND wanted share/doc/quorvane/protocol.md)
endif()
foreach(file ${wanted})
  if(NOT EXISTS ${prefix}/${file})
    set(failures "${failures}\n  ${file} was not installed")
  endif()
endforeach()

# The installed Python example finds the installed package by itself (no site packages, no
# PYTHONPATH), and what it writes headless is a clean stream.
if(PYTHON AND EXISTS ${SOURCE}/examples/ball.py AND EXISTS ${SOURCE}/kit/python)
  execute_process(COMMAND ${PYTHON} -I -S ${prefix}/share/doc/quorvane/examples/ball.py
    INPUT_FILE /dev/zero OUTPUT_FILE ${WORK}/ball.bin ERROR_VARIABLE err RESULT_VARIABLE rc)
  expect("installed ball.py without a window (${err})" "${rc}" 0)
  execute_process(COMMAND ${prefix}/bin/qvrender --check ${WORK}/ball.bin OUTPUT_VARIABLE out
    RESULT_VARIABLE rc)
  file(SIZE ${WORK}/ball.bin size)
  expect("installed ball.py's stream checked (${size} bytes)" "${rc}: ${out}" "0: ")
endif()

# The entry starts Terminal where bouncing finds icon.raw, under the prefix installed to.
file(STRINGS ${prefix}/share/applications/quorvane-terminal.desktop path REGEX "^Path=")
expect("desktop entry's folder" "${path}" "Path=${prefix}/share/quorvane")
file(SIZE ${prefix}/share/quorvane/icon.raw size)
expect("icon.raw size" "${size}" 16384)

report_failures()
