# The demos started without a terminal, and bouncing with a bad icon.raw.
# cmake -DWIREFRAME=... -DBOUNCING=... -DEMULATOR=... -DWORK=... -P no_terminal.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/empty "")
# Any 8 bytes pass the handshake; the window queries then fail and give an empty area. These
# hold 0D 0A and 1A: read as text they would shrink or end early and the handshake would fail,
# so the icon.raw message below (only given after a handshake) shows they were taken as bytes.
string(ASCII 26 eof)
file(WRITE ${WORK}/reply "\r\n${eof}\r\n${eof}\n\r")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/expect.cmake)
keep_emulator_warm("${EMULATOR}")

# Runs PROGRAM in WORK with INPUT on standard input; sets rc, out (hex) and err.
function(run program input)
  execute_process(COMMAND ${EMULATOR} ${program}
    WORKING_DIRECTORY ${WORK} INPUT_FILE ${WORK}/${input}
    OUTPUT_FILE ${WORK}/stdout ERROR_FILE ${WORK}/stderr RESULT_VARIABLE rc TIMEOUT 60)
  file(READ ${WORK}/stdout out HEX)
  file(READ ${WORK}/stderr err)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# Exit status -1 reads as 255 on Linux and through wine.
string(HEX "Program must be run with Quorvane I.\n" message)
run(${WIREFRAME} empty)
expect("wireframe without a terminal: status" "${rc}" 255)
expect("wireframe without a terminal: output" "${out}" "01${message}")

run(${BOUNCING} empty)
expect("bouncing without a terminal: status" "${rc}" 255)
expect("bouncing without a terminal: output" "${out}" "01")

# A bad logo is caught before the load header leaves: only the hello byte was sent.
string(REPEAT "x" 16383 short)
foreach(icon missing short long)
  file(REMOVE ${WORK}/icon.raw)
  if(icon STREQUAL "short")
    file(WRITE ${WORK}/icon.raw "${short}")
  elseif(icon STREQUAL "long")
    file(WRITE ${WORK}/icon.raw "${short}xy")
  endif()
  run(${BOUNCING} reply)
  expect("bouncing, ${icon} icon.raw: status" "${rc}" 255)
  expect("bouncing, ${icon} icon.raw: output" "${out}" "01")
  if(NOT err MATCHES "icon.raw")
    set(failures "${failures}\n  bouncing, ${icon} icon.raw: no message on standard error ('${err}')")
  endif()
endforeach()

report_failures()
