# The README's set-up of two empty database files, played as it is written there: the run
# script of "It makes no database file" (its /home/me/nc/ read as this test's folder) on a new
# workbook, saved with --save, then the README's script of a later run of that workbook, which
# opens on the empty job list; and a later run without its first line, which fails naming it.
#   cmake -DCOMMAND=<krv-workbench> [-DEMULATOR=<qemu>] -DREADME=<README.md>
#         -DWORKDIR=<folder, emptied first> -P ReadmeSetup.cmake
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
file(READ "${README}" readme)

# The README's code block that holds `line`, and what follows it, with the block's indentation
# taken off. A block is a run of lines indented by six blanks (a code block of a list item).
function(readme_block line out_block out_rest)
  string(FIND "${readme}" "\n      ${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md has no script line \"${line}\"")
  endif()
  string(SUBSTRING "${readme}" 0 ${at} before)
  string(FIND "${before}" "\n\n" start REVERSE)
  math(EXPR start "${start} + 2")
  string(SUBSTRING "${readme}" ${start} -1 from)
  string(REGEX MATCH "^(      [^\n]*\n)+" block "${from}")
  string(LENGTH "${block}" length)
  string(SUBSTRING "${from}" ${length} -1 rest)
  string(REPLACE "\n      " "\n" block "\n${block}")
  string(SUBSTRING "${block}" 1 -1 block)
  set(${out_block} "${block}" PARENT_SCOPE)
  set(${out_rest} "${rest}" PARENT_SCOPE)
endfunction()

readme_block("close DatabaseSetupForm" setup after_setup)
string(REPLACE "/home/me/nc/" "${WORKDIR}/" setup "${setup}")
# The script of the later run: the next code block after the set-up's.
string(REGEX MATCH "\n\n(      [^\n]*\n)+" later "${after_setup}")
string(REPLACE "\n      " "\n" later "${later}")
string(REGEX REPLACE "^\n+" "" later "${later}")
if(NOT later MATCHES "^answer ok\n")
  message(FATAL_ERROR
          "README.md's script after the set-up does not begin with \"answer ok\":\n${later}")
endif()
string(REGEX REPLACE "^answer ok\n" "" without_answer "${later}")
file(WRITE "${WORKDIR}/setup.txt" "${setup}")
file(WRITE "${WORKDIR}/later.txt" "${later}")
file(WRITE "${WORKDIR}/later-without-answer.txt" "${without_answer}")
file(TOUCH "${WORKDIR}/settings.db" "${WORKDIR}/machining.db")

function(run_command expect_rc)
  execute_process(COMMAND ${EMULATOR} "${COMMAND}" ${ARGN}
                  WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  set(shown "krv-workbench ${ARGN}\n--- exit ${rc}\n--- stdout\n${out}--- stderr\n${err}")
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "expected exit ${expect_rc}\n${shown}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(shown "${shown}" PARENT_SCOPE)
endfunction()

# The folder as a regular expression matches it.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" folder "${WORKDIR}")

run_command(0 new book.json)
run_command(0 run book.json setup.txt --save)
if(NOT out MATCHES "インテグレックス_MELDAS（マスター）」 を追加しました。\" answer=ok\n")
  message(FATAL_ERROR "the set-up did not add the masters\n${shown}")
endif()
# The saved workbook keeps both paths; its job list is empty, which the open says in a box
# that the later run's first line answers.
run_command(0 run book.json later.txt)
if(NOT out MATCHES "^msgbox style=0 title=\\(default\\) prompt=\"空のデータベースです。\" answer=ok\n${folder}/settings.db\n${folder}/machining.db\n")
  message(FATAL_ERROR
          "the open's box was not answered by the first line, or the paths were lost\n${shown}")
endif()
# Without that line the run fails at the open, and says which line to write where.
run_command(1 run book.json later-without-answer.txt)
if(NOT err MATCHES "^krv-workbench: opening: message box with no answer queued: \"空のデータベースです。\" \\(style 0\\); the workbook shows it as it opens, before the script's first line: begin the script with one of the lines \"answer ok\": answer lines before its first other line answer the boxes of the opening, in order\nkrv-workbench: book.json was not saved\n$")
  message(FATAL_ERROR "the unanswered box at the open does not name its line\n${shown}")
endif()
