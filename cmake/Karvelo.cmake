# Build helpers shared by every area of the tree.
set(KARVELO_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Warnings for our own code (cmake/Warnings.cmake).
include(${KARVELO_CMAKE_DIR}/Warnings.cmake)
function(karvelo_warnings target)
  target_compile_options(${target} PRIVATE ${KARVELO_WARNING_FLAGS})
endfunction()

# Files the build generates carry this time instead of the time they were made:
# SOURCE_DATE_EPOCH from the environment at configure time, else a fixed time.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KARVELO_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  set(KARVELO_SOURCE_DATE_EPOCH 1767225600)  # 2026-01-01 00:00:00 UTC
endif()

# The version number of project() as the programs see it: karvelo_version.h
# (KARVELO_VERSION, "1.2") for the code, through the target karvelo_version.
set(KARVELO_COMPANY "Halcyra Soft")
set(KARVELO_COPYRIGHT "Copyright (C) 2026 Halcyra Soft")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/karvelo_version.h
  CONTENT "// Made by the build from the version number of the project.\n#pragma once\n#define KARVELO_VERSION \"${PROJECT_VERSION}\"\n")
add_library(karvelo_version INTERFACE)
target_include_directories(karvelo_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

# A resource script: the given resource lines plus the version block for a file of ours.
#   karvelo_version_rc(out FILENAME name DESCRIPTION text [DLL] [BODY lines])
function(karvelo_version_rc out)
  cmake_parse_arguments(A "DLL" "FILENAME;DESCRIPTION;BODY" "" ${ARGN})
  set(KARVELO_FILENAME ${A_FILENAME})
  set(KARVELO_DESCRIPTION ${A_DESCRIPTION})
  set(KARVELO_FILETYPE 1)  # VFT_APP
  if(A_DLL)
    set(KARVELO_FILETYPE 2)  # VFT_DLL
  endif()
  set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} 0 0)
  if(NOT "${PROJECT_VERSION_PATCH}" STREQUAL "")
    list(REMOVE_AT parts 2)
    list(INSERT parts 2 ${PROJECT_VERSION_PATCH})
  endif()
  list(JOIN parts "," KARVELO_VERSION_COMMAS)
  list(JOIN parts "." KARVELO_VERSION_FULL)
  file(READ ${KARVELO_CMAKE_DIR}/Version.rc.in version)
  file(CONFIGURE OUTPUT ${out} CONTENT "${A_BODY}${version}" @ONLY)
endfunction()

# A path of the build folder as programs under Wine see it (t: is the build folder),
# with backslashes doubled for a C string in a compile definition.
function(karvelo_wine_path out path)
  file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${path})
  string(REPLACE "/" "\\\\" rel "${rel}")
  set(${out} "t:\\\\${rel}" PARENT_SCOPE)
endfunction()

if(WIN32)
  set(KARVELO_MANIFEST_RC ${CMAKE_BINARY_DIR}/karvelo_manifest.rc)
  # CONFIGURE rewrites the file only when its text changes, so programs don't relink after every configure.
  file(CONFIGURE OUTPUT ${KARVELO_MANIFEST_RC} CONTENT "1 24 \"${CMAKE_SOURCE_DIR}/cmake/app.manifest\"\n")
endif()

# A Windows program of ours: static, small, with the application manifest
# (asInvoker, common controls 6, UTF-8 active code page), importing from known
# system libraries only (cmake/CheckImports.cmake; tests pass ANY_IMPORTS).
#   karvelo_win32_exe(name [GUI] SOURCES ... [LIBS ...] [NO_MANIFEST] [ANY_IMPORTS])
function(karvelo_win32_exe name)
  cmake_parse_arguments(A "GUI;NO_MANIFEST;ANY_IMPORTS" "" "SOURCES;LIBS" ${ARGN})
  set(srcs ${A_SOURCES})
  if(NOT A_NO_MANIFEST)
    list(APPEND srcs ${KARVELO_MANIFEST_RC})
  endif()
  add_executable(${name} ${srcs})
  if(A_GUI)
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -static -s -Wl,--gc-sections)
  karvelo_warnings(${name})
  if(NOT A_ANY_IMPORTS)
    set(manifest ON)
    if(A_NO_MANIFEST)
      set(manifest OFF)
    endif()
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:${name}> -DMANIFEST=${manifest}
              -DREMOVE_ON_FAILURE=ON -P ${KARVELO_CMAKE_DIR}/CheckImports.cmake
      VERBATIM)
  endif()
endfunction()

# One test executable = one CTest entry (Wine process starts are expensive).
# DPI runs it with the prefix's display scale set to that DPI, alone (the
# setting is the prefix's, so no other test may run meanwhile).
#   karvelo_test(name SOURCES ... [LIBS ...] [GUI] [TIMEOUT s] [DPI dpi])
function(karvelo_test name)
  cmake_parse_arguments(A "GUI" "TIMEOUT;DPI" "SOURCES;LIBS" ${ARGN})
  if(WIN32)
    karvelo_win32_exe(${name} ANY_IMPORTS SOURCES ${A_SOURCES} LIBS ${A_LIBS} GTest::gtest GTest::gmock)
  else()
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock Threads::Threads)
    karvelo_warnings(${name})
  endif()
  # A test brings its own main() only from a source file whose name says so
  # (the folder names around it, e.g. /work/main, don't count).
  set(own_main OFF)
  foreach(src ${A_SOURCES})
    get_filename_component(src_name ${src} NAME)
    if(src_name MATCHES "main")
      set(own_main ON)
    endif()
  endforeach()
  if(NOT own_main)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(A_DPI)
    add_test(NAME ${name}
      COMMAND sh ${CMAKE_SOURCE_DIR}/tests/win32/support/at-dpi.sh ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh
              ${CMAKE_BINARY_DIR} ${A_DPI} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL ON)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(A_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  endif()
  if(A_GUI)
    karvelo_gui_test(${name})
  endif()
endfunction()

# A test that drives windows. GUI tests share one display, its foreground window
# and its keyboard focus: ctest runs one of them at a time (-j runs others beside it).
# Call it after any set_tests_properties(... RESOURCE_LOCK ...) of the test.
function(karvelo_gui_test name)
  set_property(TEST ${name} APPEND PROPERTY LABELS gui)
  set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK display)
endfunction()
