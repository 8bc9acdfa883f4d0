# The built pixconv as a user runs it: usage, a real picture, a non-picture, an unwritable output.
# cmake -DPIXCONV=... -DEMULATOR=... -DLOGO=... -DWORK=... -P command_line.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/expect.cmake)
keep_emulator_warm("${EMULATOR}")

function(run)
  execute_process(COMMAND ${EMULATOR} ${PIXCONV} ${ARGN} WORKING_DIRECTORY ${WORK}
    OUTPUT_FILE ${WORK}/stdout RESULT_VARIABLE rc TIMEOUT 60)
  file(READ ${WORK}/stdout out)
  # Windows' text-mode output ends lines with CR LF.
  string(REPLACE "\r" "" out "${out}")
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Exit status -1 reads as 255 on Linux and through wine. The usage line names the program as
# invoked; wine hands it on as a Windows path, so there only its end is checked.
foreach(args "" "a.png" "a.png;b.raw;c")
  run(${args})
  expect("'${args}': status" "${rc}" 255)
  string(REGEX REPLACE "usage: [^\n]*pixconv(\\.exe)? " "usage: PROG " shown "${out}")
  expect("'${args}': output" "${shown}" "error: bad arguments.\nusage: PROG inputFile outputFile\n")
  if(NOT EMULATOR)
    expect("'${args}': program name" "${out}"
      "error: bad arguments.\nusage: ${PIXCONV} inputFile outputFile\n")
  endif()
endforeach()

run(${LOGO} logo.raw)
expect("logo: status" "${rc}" 0)
expect("logo: output" "${out}" "")
file(SIZE ${WORK}/logo.raw size)
expect("logo: size of logo.raw" "${size}" 16384)

file(WRITE ${WORK}/words.png "no picture here\n")
run(words.png words.raw)
expect("non-picture: status" "${rc}" 255)
expect("non-picture: output" "${out}" "error: failed to properly load image.\n")
if(EXISTS ${WORK}/words.raw)
  set(failures "${failures}\n  non-picture: words.raw was created")
endif()

run(${LOGO} no_such_folder/logo.raw)
expect("unwritable output: status" "${rc}" 255)
expect("unwritable output: output" "${out}" "error: failed to prepare output file.\n")

report_failures()
