# The stand-in's objects beside the cells: charts, list objects, sheet controls, the macro
# project's components, and the workbook file (JSON).
target_sources(krv_workbench PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Charts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Components.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JsonDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListObjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SheetControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkbookFile.cpp
)
find_package(nlohmann_json 3.9 REQUIRED)
target_link_libraries(krv_workbench PRIVATE nlohmann_json::nlohmann_json)
