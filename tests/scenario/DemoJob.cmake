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
endforeach()
# The wall times are printed, the overwrite questions of the second run answered Yes.
foreach(pattern "\nwall time: hob drawing [^\n]*: [0-9.]+ ms\n"
                "\nwall time: generation run, column E [^\n]*: [0-9.]+ ms\n"
                "NC files in nc/ \\(name, lines\\), 5 replaced with Yes to overwriting:\n"
                "\nclosing: the job is saved in the machining database already")
  if(NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "the demo's output does not match ${pattern}:\n${out}${err}")
  endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "KRV_DEMO_DIR=${WORKDIR}/out"
                        ${EMULATOR} "${CHECKER}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the demo job's files fail their checks (${rc}):\n${out}${err}")
endif()
message(STATUS "${out}")
