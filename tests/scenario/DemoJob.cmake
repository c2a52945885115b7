# The demo job end to end: `krv-workbench demo out` twice into the same folder (the second
# run starts from fresh database files and replaces the NC files with Yes to overwriting),
# then the checker program on what the second run left (DemoJob_check.cpp).
#   cmake -DCOMMAND=<krv-workbench> -DCHECKER=<scenario_demo_check> [-DEMULATOR=<qemu>]
#         -DWORKDIR=<folder, emptied first> -P DemoJob.cmake
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
foreach(run first second)
  execute_process(COMMAND ${EMULATOR} "${COMMAND}" demo out
                  WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${run} demo run failed (${rc}):\n${out}${err}")
  endif()
  # A file of someone else's in nc/ before the second run: not the demo's, never listed.
  file(WRITE "${WORKDIR}/out/nc/notes.txt" "not an NC program\n")
endforeach()
# The report comes first; the wall times are printed, the overwrite questions of the second
# run answered Yes, the debug output in a file the report names.
foreach(pattern "^Gear machining workbook: demonstration"
                "\nwall time: hob drawing [^\n]*: [0-9.]+ ms\n"
                "\nwall time: generation run, column E [^\n]*: [0-9.]+ ms\n"
                "NC files written into [^\n]*/out/nc/ \\(name, lines, program\\), 5 replaced with Yes to overwriting:\n"
                "\ndebug output \\([^\n]*\\): [^\n]*/out/debug\\.log\n"
                "\nclosing: the job is saved in the machining database already")
  if(NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "the demo's output does not match ${pattern}:\n${out}${err}")
  endif()
endforeach()
if(out MATCHES "notes\\.txt" OR out MATCHES "\ndebug: ")
  message(FATAL_ERROR "the demo listed a file it did not write, or printed debug lines:\n${out}")
endif()
if(NOT EXISTS "${WORKDIR}/out/debug.log")
  message(FATAL_ERROR "the demo wrote no debug.log:\n${out}")
endif()
# Every box is answered by the step that shows it: none by the end of input, which answers a
# box no step answered as closing it would and says so in debug.log.
file(READ "${WORKDIR}/out/debug.log" debug_log)
if(debug_log MATCHES "\\(end of input\\)")
  message(FATAL_ERROR "a box of the demo was answered by no step of it:\n${debug_log}")
endif()
file(READ "${WORKDIR}/out/report.txt" report)
if(NOT report MATCHES "\ndebug output \\([^\n]*\\): [^\n]*/out/debug\\.log\n")
  message(FATAL_ERROR "report.txt does not name the debug output:\n${report}")
endif()
file(REMOVE "${WORKDIR}/out/nc/notes.txt")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "KRV_DEMO_DIR=${WORKDIR}/out"
                        ${EMULATOR} "${CHECKER}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the demo job's files fail their checks (${rc}):\n${out}${err}")
endif()
message(STATUS "${out}")
