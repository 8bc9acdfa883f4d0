# Build step: converts the logo into icon.raw with the freshly built pixconv.
# cmake -DPIXCONV=... -DIN=... -DOUT=... [-DEMULATOR=wine -DPREFIX=...] -P make_icon.cmake
# Under wine the .exe runs in a prefix of the build folder, so the build needs none of its own
# in the environment. Output goes to a file, not to the build tool's pipe: wine's first start
# leaves services behind that would hold that pipe open.
if(EMULATOR)
  set(ENV{WINEPREFIX} ${PREFIX})
  set(ENV{WINEARCH} win64)
  set(ENV{WINEDEBUG} -all)
  set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
endif()
execute_process(COMMAND ${EMULATOR} ${PIXCONV} ${IN} ${OUT}
  OUTPUT_FILE ${OUT}.log ERROR_FILE ${OUT}.log RESULT_VARIABLE rc TIMEOUT 300)
file(READ ${OUT}.log said)
file(REMOVE ${OUT}.log)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "pixconv could not convert ${IN} (${rc}): ${said}")
endif()
