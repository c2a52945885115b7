krv_add_test(workbench_services_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Automation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseFiles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Forms_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageBoxes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFiles_test.cpp
  LIBS krv_workbench krv_database)
# A program of its own: it replaces fsync and syncfs by recorders.
krv_add_test(workbench_file_replacement_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileReplacement_test.cpp
  LIBS krv_workbench)
