# The shell picker's dialog units: the dialog base, the status frame and the
# folder-browse dialog (included by shellpicker/CMakeLists.txt, Windows only).
set(_pt_dir ${CMAKE_CURRENT_LIST_DIR})

# The icon buttons' pictures are drawn by the product's art step.
set(_pt_art fb_newfolder_4 fb_newfolder_disabled_4 fb_delete_4
            fb_newfolder_8 fb_newfolder_disabled_8 fb_delete_8 fb_delete_disabled_8)
foreach(_pt_scale 125 150 200)
  foreach(_pt_glyph fb_newfolder_4 fb_newfolder_disabled_4 fb_delete_4
                    fb_newfolder_8 fb_newfolder_disabled_8 fb_delete_8 fb_delete_disabled_8)
    list(APPEND _pt_art ${_pt_glyph}_${_pt_scale})
  endforeach()
endforeach()
list(TRANSFORM _pt_art PREPEND ${KARVELO_ART_DIR}/)
list(TRANSFORM _pt_art APPEND .bmp)
set_source_files_properties(${_pt_dir}/PTDialogsArt.rc PROPERTIES OBJECT_DEPENDS "${_pt_art}")
add_library(shellpicker_dialogs_res OBJECT ${_pt_dir}/PTDialogs.rc ${_pt_dir}/PTDialogsArt.rc)
target_include_directories(shellpicker_dialogs_res PRIVATE ${_pt_dir} ${KARVELO_ART_DIR})
add_dependencies(shellpicker_dialogs_res karvelo_art)

add_library(shellpicker_dialogs STATIC
  ${_pt_dir}/FPTOpenDlg.cpp
  ${_pt_dir}/UPTFrame.cpp
  ${_pt_dir}/FPTFolderBrowseDlg.cpp)
target_link_libraries(shellpicker_dialogs PUBLIC shellpicker ui)
# Resources define no symbols, so they travel as objects, not archive members.
target_sources(shellpicker_dialogs INTERFACE $<TARGET_OBJECTS:shellpicker_dialogs_res>)
karvelo_warnings(shellpicker_dialogs)

if(KARVELO_TESTS)
  karvelo_test(shellpicker_dialogs_test GUI TIMEOUT 300
    SOURCES ${CMAKE_SOURCE_DIR}/tests/win32/shellpicker/PTDialogTest.cpp
            ${CMAKE_SOURCE_DIR}/tests/win32/shellpicker/PTFrameTest.cpp
    LIBS shellpicker_dialogs)
  karvelo_test(shellpicker_browse_test GUI TIMEOUT 600
    SOURCES ${CMAKE_SOURCE_DIR}/tests/win32/shellpicker/FolderBrowseDlgTest.cpp
    LIBS shellpicker_dialogs test_files gui_test_support)
endif()
