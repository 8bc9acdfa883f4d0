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
