# The shell picker's dialog units: the dialog base, the status frame and the
# folder-browse dialog. Included once, from wherever it is included first.
include_guard(GLOBAL)
if(WIN32)
  set(_pt_dir ${CMAKE_CURRENT_LIST_DIR})
  add_library(shellpicker_dialogs_res OBJECT ${_pt_dir}/PTDialogs.rc)
  target_include_directories(shellpicker_dialogs_res PRIVATE ${_pt_dir})

  add_library(shellpicker_dialogs STATIC
    ${_pt_dir}/FPTOpenDlg.cpp
    ${_pt_dir}/UPTFrame.cpp)
  target_link_libraries(shellpicker_dialogs PUBLIC shellpicker ui)
  # Resources define no symbols, so they travel as objects, not archive members.
  target_sources(shellpicker_dialogs INTERFACE $<TARGET_OBJECTS:shellpicker_dialogs_res>)
  karvelo_warnings(shellpicker_dialogs)

  karvelo_test(shellpicker_dialogs_test GUI TIMEOUT 300
    SOURCES ${CMAKE_SOURCE_DIR}/tests/win32/shellpicker/PTDialogTest.cpp
            ${CMAKE_SOURCE_DIR}/tests/win32/shellpicker/PTFrameTest.cpp
    LIBS shellpicker_dialogs)
endif()
