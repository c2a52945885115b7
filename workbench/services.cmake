# The stand-in's services beside the workbook model: forms and controls, message boxes,
# dialogs and the folder browser, automation objects, text files.
target_sources(krv_workbench PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Automation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dictionary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileReplacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageBoxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextFiles.cpp
)
# iconv is part of glibc; FindIconv gives an empty interface target there.
find_package(Iconv REQUIRED)
target_link_libraries(krv_workbench PUBLIC krv_provider PRIVATE Iconv::Iconv)
