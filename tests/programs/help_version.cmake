# Each program answers --help with its usage and --version with "NAME VERSION", on standard
# output with status 0, before it does anything else: the demos send no hello byte, Terminal
# opens no window.
# cmake -DPROGRAMS=a|b|... -DVERSION=... -DEMULATOR=... -DWORK=... -P help_version.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/expect.cmake)
keep_emulator_warm("${EMULATOR}")

function(run program option)
  execute_process(COMMAND ${EMULATOR} ${program} ${option} WORKING_DIRECTORY ${WORK}
    OUTPUT_FILE ${WORK}/stdout ERROR_FILE ${WORK}/stderr RESULT_VARIABLE rc TIMEOUT 60)
  file(READ ${WORK}/stdout out)
  file(READ ${WORK}/stderr err)
  # Windows' text-mode output ends lines with CR LF.
  string(REPLACE "\r" "" out "${out}")
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(program ${programs})
  get_filename_component(name ${program} NAME_WE)
  run(${program} --help)
  expect("${name} --help: status" "${rc}" 0)
  if(NOT out MATCHES "^usage: ${name}(\\.exe)?[ \n]")
    set(failures "${failures}\n  ${name} --help: no usage line first: '${out}'")
  endif()
  run(${program} --version)
  expect("${name} --version: status" "${rc}" 0)
  expect("${name} --version: output" "${out}" "${name} ${VERSION}\n")
  # Wine may talk on standard error; the programs themselves must not.
  if(NOT EMULATOR)
    expect("${name} --version: standard error" "${err}" "")
  endif()
endforeach()

report_failures()
