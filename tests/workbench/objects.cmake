krv_add_test(workbench_objects_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Charts_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListObjects_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SheetControls_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkbookFile_test.cpp
  LIBS krv_workbench)
