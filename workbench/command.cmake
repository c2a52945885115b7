# The host side of the library as a real host runs it (dlopen, binding, documents, callbacks,
# events), the script runner and the demonstration, and the command krv-workbench built on them.
# The scenario tests link krv_workbench_host in-process.
add_library(krv_workbench_host STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Demo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DemoHob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DemoGeneration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DemoDatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DemoFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/ChartWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/GenerationSheetsDemo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/HobDrawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/ModificationDemo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/ModificationSheets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/NcOutputDemo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/JobArchiveDemo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/EndmillDemo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/JobConditions.cpp
)
krv_target_defaults(krv_workbench_host)
target_link_libraries(krv_workbench_host PUBLIC krv_workbench krv_abi ${CMAKE_DL_LIBS})

add_executable(krv-workbench ${CMAKE_CURRENT_LIST_DIR}/Command.cpp)
krv_target_defaults(krv-workbench)
target_link_libraries(krv-workbench PRIVATE krv_workbench_host)
# The command loads the library of its own build tree (bin/../lib): build it with the command.
add_dependencies(krv-workbench krv_e)
