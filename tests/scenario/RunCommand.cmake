# Runs krv-workbench once, as a user would, and checks what it did.
#   cmake -DCOMMAND=<program> [-DEMULATOR=<qemu>] -DARGS=<a|b|c> -DEXPECT_RC=<n>
#         [-DEXPECT_STDOUT=<file>] [-DEXPECT_MATCH=<regex<>regex>] [-DEXPECT_STDERR=<regex>]
#         [-DWORKDIR=<folder, emptied first>] [-DBEFORE=<a|b: a run before, same program>]
#         [-DEXPECT_FILES=<a|b, relative to WORKDIR>] [-DREJECT_STDOUT=<regex>]
#         [-DEXPECT_ESCAPED=1] [-DEXPECT_EMPTY=1]
#         [-DEXPECT_GOLDEN=<folder, relative to WORKDIR>|<golden folder>] -P RunCommand.cmake
# Lists are separated by | (regular expressions by <>), so that they pass through add_test.
# REJECT_STDOUT fails a run whose standard output matches; EXPECT_ESCAPED one that writes ESC,
# the right-to-left override U+202E or the next-line control U+0085 raw to either stream;
# EXPECT_EMPTY one that leaves anything in WORKDIR.
# EXPECT_STDOUT compares the whole standard output byte for byte with a golden file;
# EXPECT_GOLDEN the files of a folder the run wrote with those of a golden folder (the same
# names, each byte for byte; a .gitattributes in the golden folder is no file of the run).
foreach(list ARGS BEFORE EXPECT_FILES EXPECT_GOLDEN)
  string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
string(REPLACE "<>" ";" EXPECT_MATCH "${EXPECT_MATCH}")
if(WORKDIR)
  file(REMOVE_RECURSE "${WORKDIR}")
  file(MAKE_DIRECTORY "${WORKDIR}")
else()
  set(WORKDIR "${CMAKE_CURRENT_BINARY_DIR}")
endif()

if(BEFORE)
  execute_process(COMMAND ${EMULATOR} "${COMMAND}" ${BEFORE}
                  WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "krv-workbench ${BEFORE} failed (${rc}):\n${out}${err}")
  endif()
endif()

execute_process(COMMAND ${EMULATOR} "${COMMAND}" ${ARGS}
                WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
set(shown "krv-workbench ${ARGS}\n--- exit ${rc}\n--- stdout\n${out}--- stderr\n${err}")
if(NOT rc EQUAL EXPECT_RC)
  message(FATAL_ERROR "expected exit ${EXPECT_RC}\n${shown}")
endif()
if(EXPECT_STDOUT)
  file(READ "${EXPECT_STDOUT}" golden)
  if(NOT out STREQUAL golden)
    message(FATAL_ERROR "standard output differs from ${EXPECT_STDOUT}:\n${golden}\n${shown}")
  endif()
endif()
foreach(pattern IN LISTS EXPECT_MATCH)
  if(NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "standard output does not match ${pattern}\n${shown}")
  endif()
endforeach()
if(EXPECT_STDERR AND NOT err MATCHES "${EXPECT_STDERR}")
  message(FATAL_ERROR "standard error does not match ${EXPECT_STDERR}\n${shown}")
endif()
if(REJECT_STDOUT AND out MATCHES "${REJECT_STDOUT}")
  message(FATAL_ERROR "standard output matches ${REJECT_STDOUT}\n${shown}")
endif()
if(EXPECT_ESCAPED)
  string(ASCII 27 esc)
  string(ASCII 226 128 174 override)
  string(ASCII 194 133 next_line)
  foreach(raw IN ITEMS "${esc}" "${override}" "${next_line}")
    string(FIND "${out}${err}" "${raw}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "a control or format character reached the terminal raw\n${shown}")
    endif()
  endforeach()
endif()
if(EXPECT_EMPTY)
  file(GLOB left "${WORKDIR}/*")
  if(left)
    message(FATAL_ERROR "the run left ${left}\n${shown}")
  endif()
endif()
foreach(f IN LISTS EXPECT_FILES)
  if(NOT EXISTS "${WORKDIR}/${f}")
    message(FATAL_ERROR "${f} was not written\n${shown}")
  endif()
endforeach()
if(EXPECT_GOLDEN)
  list(GET EXPECT_GOLDEN 0 produced)
  list(GET EXPECT_GOLDEN 1 golden)
  file(GLOB made RELATIVE "${WORKDIR}/${produced}" "${WORKDIR}/${produced}/*")
  file(GLOB expected RELATIVE "${golden}" "${golden}/*")
  list(REMOVE_ITEM expected .gitattributes)
  list(SORT made)
  list(SORT expected)
  if(NOT made STREQUAL expected)
    message(FATAL_ERROR "${produced} holds ${made}, ${golden} holds ${expected}\n${shown}")
  endif()
  foreach(f IN LISTS expected)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                            "${WORKDIR}/${produced}/${f}" "${golden}/${f}" RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      message(FATAL_ERROR "${produced}/${f} differs from ${golden}/${f}\n${shown}")
    endif()
  endforeach()
endif()
