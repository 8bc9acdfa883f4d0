# Checks for the test scripts that run a built program (cmake -P): collect, then report all.
set(failures "")

function(expect what actual wanted)
  if(NOT "${actual}" STREQUAL "${wanted}")
    set(failures "${failures}\n  ${what}: got '${actual}', wanted '${wanted}'" PARENT_SCOPE)
  endif()
endfunction()

function(report_failures)
  if(failures)
    message(FATAL_ERROR "failed:${failures}")
  endif()
endfunction()

# Programs under test write to files, never to pipes: wine's first start leaves services
# behind that hold inherited pipes open, and a read to the end would wait for them.

# Under wine every start would otherwise pay for a fresh wineserver: keep one up a little while.
function(keep_emulator_warm emulator)
  if(emulator MATCHES "wine")
    # Output to a file: the server stays behind, and a pipe it holds would never end.
    execute_process(COMMAND wineserver -p 30 OUTPUT_FILE ${WORK}/wineserver.log
      ERROR_FILE ${WORK}/wineserver.log RESULT_VARIABLE ignored)
  endif()
endfunction()
