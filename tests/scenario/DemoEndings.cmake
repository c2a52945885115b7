# The ways the demo's folder or its NC folder can fail, each ending the demo in one line that
# names the folder or the file and why, with exit 1.
#   cmake -DCOMMAND=<krv-workbench> [-DEMULATOR=<qemu>] -DWORKDIR=<folder, emptied first>
#         -DCASE=empty|dangling|unwritable|full|nclink -P DemoEndings.cmake
# empty:      `demo ""`.
# dangling:   DIR the user's own link to a folder that is not there: the reason said once,
#             nothing made where the link leads.
# unwritable: DIR a folder of mode 0555 (as root, the demo runs without root's capabilities, so
#             that the folder's mode binds it as it binds its owner, and every folder above
#             stays open to it): the line comes before the first step, nothing is made in DIR.
# full:       DIR on a file system of 8 KiB (a tmpfs mounted in a user namespace of its own;
#             skipped where none can be made): the disk fills at the first step, the line says
#             the system's reason without an error number, and no database file is left.
# nclink:     DIR/nc the user's own link to a folder outside DIR: the folder browser refuses it,
#             and the line at step 7 gives the browser's reason; nothing is written there.
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
file(CHMOD "${WORKDIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Runs `prefix... krv-workbench demo dir` in WORKDIR.
function(run_demo dir)
  execute_process(COMMAND ${ARGN} ${EMULATOR} "${COMMAND}" demo "${dir}"
                  WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(shown "krv-workbench demo \"${dir}\"\n--- exit ${rc}\n--- stdout\n${out}--- stderr\n${err}"
      PARENT_SCOPE)
endfunction()

# The demo ended with exit 1 and the arguments, joined, as the whole of stderr.
function(expect_one_line)
  string(CONCAT expected ${ARGV})
  if(NOT rc EQUAL 1 OR NOT err STREQUAL "krv-workbench: demo: ${expected}\n")
    message(FATAL_ERROR "expected exit 1 and the one line\nkrv-workbench: demo: ${expected}\n"
                        "got\n${shown}")
  endif()
endfunction()

function(expect_empty folder)
  file(GLOB left RELATIVE "${folder}" "${folder}/*")
  if(left)
    message(FATAL_ERROR "${folder} holds ${left}\n${shown}")
  endif()
endfunction()

if(CASE STREQUAL "empty")
  run_demo("")
  expect_one_line("DIR is empty, which names no folder: give the folder's path, or no DIR for ./demo-out")
elseif(CASE STREQUAL "dangling")
  file(CREATE_LINK "${WORKDIR}/missing" "${WORKDIR}/dir" SYMBOLIC)
  run_demo(dir)
  expect_one_line("the folder ${WORKDIR}/dir cannot be used: No such file or directory")
  if(EXISTS "${WORKDIR}/missing")
    message(FATAL_ERROR "the demo made the folder its link leads to\n${shown}")
  endif()
elseif(CASE STREQUAL "unwritable")
  file(MAKE_DIRECTORY "${WORKDIR}/ro")
  execute_process(COMMAND chmod 0555 "${WORKDIR}/ro")
  set(as_user "")
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    set(as_user setpriv --bounding-set=-all --inh-caps=-all)
  endif()
  run_demo(ro ${as_user})
  expect_one_line("the folder ${WORKDIR}/ro cannot be used: Permission denied")
  expect_empty("${WORKDIR}/ro")
elseif(CASE STREQUAL "full")
  # In a mount namespace of its own the tmpfs lives as long as the shell: what the demo left
  # is listed there, after a line of its own.
  file(MAKE_DIRECTORY "${WORKDIR}/small")
  execute_process(COMMAND unshare -rm sh -c "mount -t tmpfs -o size=8k tmpfs small"
                  WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE cannot ERROR_QUIET)
  if(cannot)
    message(STATUS "skipped: no file system can be mounted here (unshare -rm)")
    return()
  endif()
  execute_process(
    COMMAND unshare -rm sh -c [[mount -t tmpfs -o size=8k tmpfs small || exit 99
"$@" demo small/d >/dev/null; rc=$?; echo "--- left"; ls -A small/d; exit $rc]] sh
            ${EMULATOR} "${COMMAND}"
    WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(shown "krv-workbench demo small/d on 8 KiB\n--- exit ${rc}\n--- stdout\n${out}--- stderr\n${err}")
  if(NOT rc EQUAL 1 OR NOT err MATCHES
     "^krv-workbench: demo: database [^\n]*/small/d/(settings|machining)\\.db: No space left on device 処理を中止します。\n$")
    message(FATAL_ERROR "the demo on a full disk did not end in one line saying why\n${shown}")
  endif()
  if(NOT out STREQUAL "--- left\ndebug.log\n")
    message(FATAL_ERROR "the demo on a full disk left more than its debug log\n${shown}")
  endif()
elseif(CASE STREQUAL "nclink")
  file(MAKE_DIRECTORY "${WORKDIR}/job/d" "${WORKDIR}/elsewhere")
  file(CREATE_LINK "${WORKDIR}/elsewhere" "${WORKDIR}/job/d/nc" SYMBOLIC)
  run_demo(job/d)
  file(REAL_PATH "${WORKDIR}" real)  # the paths the browser names have no link
  expect_one_line("the folder browser refused the NC folder: ${real}/elsewhere lies outside "
                  "the folder the browser was opened at, ${real}/job/d: it offers only that "
                  "folder and the folders in it")
  expect_empty("${WORKDIR}/elsewhere")
  if(NOT IS_SYMLINK "${WORKDIR}/job/d/nc")
    message(FATAL_ERROR "the link job/d/nc is gone\n${shown}")
  endif()
else()
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()
