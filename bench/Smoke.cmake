# A short run of one Google Benchmark program, so that a benchmark that stops fails a test: the
# cases FILTER picks (every case without it), one iteration each, exactly RUNS of them. The exit
# code and every case's error are checked, never a time: an error inside a case (a refused run,
# a shape that could not be made) is reported in the JSON, not in the exit code.
# cmake -DPROGRAM=<benchmark> -DRUNS=<cases> [-DFILTER=<regex>] -DWORK=<folder> -P Smoke.cmake
get_filename_component(name "${PROGRAM}" NAME)
string(RANDOM LENGTH 8 tag)
set(json "${WORK}/smoke-${name}-${tag}.json")
set(args --benchmark_min_time=0 "--benchmark_out=${json}" --benchmark_out_format=json)
if(DEFINED FILTER)
  list(APPEND args "--benchmark_filter=${FILTER}")
endif()
execute_process(COMMAND "${PROGRAM}" ${args} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} exited with ${status}:\n${out}")
endif()
file(READ "${json}" report)
file(REMOVE "${json}")
string(JSON runs LENGTH "${report}" benchmarks)
if(NOT runs EQUAL RUNS)
  message(FATAL_ERROR "${name} ran ${runs} benchmarks, expected ${RUNS}:\n${out}")
endif()
math(EXPR last "${runs} - 1")
foreach(i RANGE ${last})
  string(JSON case GET "${report}" benchmarks ${i} name)
  string(JSON failed ERROR_VARIABLE no_error GET "${report}" benchmarks ${i} error_occurred)
  if(failed)
    string(JSON why GET "${report}" benchmarks ${i} error_message)
    message(FATAL_ERROR "${name}: ${case}: ${why}")
  endif()
endforeach()
