# The demo into folders reached through symbolic links, as users reach home and work folders.
#   cmake -DCOMMAND=<krv-workbench> [-DEMULATOR=<qemu>] -DWORKDIR=<folder, emptied first>
#         -DCASE=own|other -DGOLDEN=<tests/scenario/golden/demo> -P DemoLinks.cmake
# own: the user's own link via -> real in a plain folder; `demo via/d` twice (the second run
#   makes its databases fresh and replaces every file through the link): both succeed, the
#   files are in real/d, and the five NC files are the golden ones byte for byte.
# other (needs root, to plant another user's links; skipped otherwise): in folders with the
#   sticky bit that every user may write, nobody's link sticky/njob -> private2 (root's 700
#   folder holding root's settings.db and debug.log), and nobody's links shared/debug.log and
#   shared/report.txt to root's private3/a.txt and b.txt, and nobody's link shared2/nc ->
#   private4 (root's folder holding root's O6000.txt). The demo into sticky/njob ends before
#   anything is made, in one line naming the folder and the link; the demo into shared refuses
#   both links, naming each; the demo into shared2 ends at its NC folder, naming the link. The
#   files behind the links stay as they were, and nothing else appears beside them.
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
file(CHMOD "${WORKDIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(run_demo dir)
  execute_process(COMMAND ${EMULATOR} "${COMMAND}" demo "${dir}"
                  WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(shown "krv-workbench demo ${dir}\n--- exit ${rc}\n--- stdout\n${out}--- stderr\n${err}"
      PARENT_SCOPE)
endfunction()

# The names in `folder` and the bytes of each file, one line each, for "nothing changed".
function(folder_state folder var)
  file(GLOB names RELATIVE "${folder}" LIST_DIRECTORIES true "${folder}/*")
  list(SORT names)
  set(state "")
  foreach(n IN LISTS names)
    if(IS_SYMLINK "${folder}/${n}")
      file(READ_SYMLINK "${folder}/${n}" to)
      string(APPEND state "${n} -> ${to}\n")
    else()
      file(READ "${folder}/${n}" bytes HEX)
      string(APPEND state "${n}: ${bytes}\n")
    endif()
  endforeach()
  set(${var} "${state}" PARENT_SCOPE)
endfunction()

if(CASE STREQUAL "own")
  file(MAKE_DIRECTORY "${WORKDIR}/real")
  file(CREATE_LINK "${WORKDIR}/real" "${WORKDIR}/via" SYMBOLIC)
  foreach(run first second)
    run_demo(via/d)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the ${run} demo through the user's own link failed\n${shown}")
    endif()
  endforeach()
  foreach(f settings.db machining.db demo-workbook.json report.txt debug.log)
    if(NOT EXISTS "${WORKDIR}/real/d/${f}")
      message(FATAL_ERROR "real/d/${f} was not written\n${shown}")
    endif()
  endforeach()
  file(GLOB made RELATIVE "${WORKDIR}/real/d/nc" "${WORKDIR}/real/d/nc/*")
  file(GLOB expected RELATIVE "${GOLDEN}" "${GOLDEN}/*")
  list(REMOVE_ITEM expected .gitattributes)
  list(SORT made)
  list(SORT expected)
  if(NOT made STREQUAL expected)
    message(FATAL_ERROR "real/d/nc holds ${made}, ${GOLDEN} holds ${expected}\n${shown}")
  endif()
  foreach(f IN LISTS expected)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                            "${WORKDIR}/via/d/nc/${f}" "${GOLDEN}/${f}" RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      message(FATAL_ERROR "via/d/nc/${f} differs from ${GOLDEN}/${f}\n${shown}")
    endif()
  endforeach()
  return()
endif()

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  message(STATUS "skipped: needs root to plant links owned by another user")
  return()
endif()
set(nobody 65534)
foreach(shared sticky shared shared2)
  file(MAKE_DIRECTORY "${WORKDIR}/${shared}")
  execute_process(COMMAND chmod 1777 "${WORKDIR}/${shared}")
endforeach()
foreach(private private2 private3 private4)
  file(MAKE_DIRECTORY "${WORKDIR}/${private}")
  execute_process(COMMAND chmod 700 "${WORKDIR}/${private}")
endforeach()
file(WRITE "${WORKDIR}/private2/settings.db" "root's settings\n")
file(WRITE "${WORKDIR}/private2/debug.log" "root's log\n")
file(WRITE "${WORKDIR}/private3/a.txt" "root's a\n")
file(WRITE "${WORKDIR}/private3/b.txt" "root's b\n")
file(WRITE "${WORKDIR}/private4/O6000.txt" "root's program\r\n")
function(plant to link)
  file(CREATE_LINK "${to}" "${link}" SYMBOLIC)
  execute_process(COMMAND chown -h ${nobody}:${nobody} "${link}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot give ${link} to user ${nobody}")
  endif()
endfunction()
plant("${WORKDIR}/private2" "${WORKDIR}/sticky/njob")
plant("${WORKDIR}/private3/a.txt" "${WORKDIR}/shared/debug.log")
plant("${WORKDIR}/private3/b.txt" "${WORKDIR}/shared/report.txt")
plant("${WORKDIR}/private4" "${WORKDIR}/shared2/nc")
foreach(private private2 private3 private4)
  folder_state("${WORKDIR}/${private}" ${private}_before)
endforeach()

set(refused "シンボリックリンク ([^\n]*) \\(所有者 [^)\n]+\\) は ([^\n]*) を指しています。だれでも書き込めるスティッキービット付きのフォルダーでは、書き込む本人かフォルダーの所有者のリンクしかたどりません。別の場所へ保存するか、このリンクの削除を所有者 [^\n]+ か管理者に頼んで下さい")

run_demo(sticky/njob)
if(NOT err MATCHES "^krv-workbench: demo: the folder [^\n]*/sticky/njob cannot be used: ${refused}\n$")
  message(FATAL_ERROR "the demo into another user's folder link did not end saying why\n${shown}")
endif()
if(NOT rc EQUAL 1 OR NOT out STREQUAL "" OR NOT CMAKE_MATCH_1 STREQUAL "${WORKDIR}/sticky/njob"
   OR NOT CMAKE_MATCH_2 STREQUAL "${WORKDIR}/private2")
  message(FATAL_ERROR "the refusal names another link, or the demo went on\n${shown}")
endif()

run_demo(shared)
foreach(name debug.log report.txt)
  if(NOT err MATCHES "(^|\n)krv-workbench: demo: cannot write [^\n]*/shared/${name}: ${refused}\n")
    message(FATAL_ERROR "the demo beside another user's ${name} link did not say why\n${shown}")
  endif()
endforeach()
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "the demo beside another user's links succeeded\n${shown}")
endif()

run_demo(shared2)
if(NOT rc EQUAL 1 OR NOT err MATCHES "(^|\n)krv-workbench: demo: the folder [^\n]*/shared2/nc cannot be used: ${refused}\n$")
  message(FATAL_ERROR "the demo beside another user's nc link did not end saying why\n${shown}")
endif()

foreach(private private2 private3 private4)
  folder_state("${WORKDIR}/${private}" after)
  if(NOT after STREQUAL ${private}_before)
    message(FATAL_ERROR "the files behind the links changed in ${private}:\nbefore\n${${private}_before}after\n${after}")
  endif()
endforeach()
foreach(link sticky/njob shared/debug.log shared/report.txt shared2/nc)
  if(NOT IS_SYMLINK "${WORKDIR}/${link}")
    message(FATAL_ERROR "the link ${link} is gone\n${shown}")
  endif()
endforeach()
