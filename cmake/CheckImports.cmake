# Fails when a program imports from a library outside the allowed list.
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=<file.exe> [-DMANIFEST=OFF] [-DREMOVE_ON_FAILURE=ON] -P CheckImports.cmake
# Windows searches the program's own folder first for any library that is not
# one of its known system libraries, so a program started from a downloads
# folder would run whatever was dropped there under such a name. Everything
# else (version.dll, netapi32.dll, ...) is loaded at run time from the system
# folder (ui/SystemLibrary.h). msvcrt, MinGW's C runtime, is a known system
# library as well. comctl32 is not: it is allowed only where the application
# manifest (MANIFEST, on unless OFF) makes the loader take it from the system's
# side-by-side store.
cmake_minimum_required(VERSION 3.25)
set(allowed kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 shlwapi comdlg32 msvcrt)
if(NOT DEFINED MANIFEST OR MANIFEST)
  list(APPEND allowed comctl32)
endif()

if(NOT OBJDUMP OR NOT PROGRAM)
  message(FATAL_ERROR "CheckImports: OBJDUMP and PROGRAM must be given")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
  OUTPUT_VARIABLE dump RESULT_VARIABLE failed ERROR_VARIABLE err)
if(failed)
  message(FATAL_ERROR "CheckImports: cannot read ${PROGRAM}: ${err}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
set(refused "")
foreach(line ${lines})
  string(REGEX REPLACE "^DLL Name: *([^ ]+).*$" "\\1" dll "${line}")
  string(TOLOWER "${dll}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  if(NOT name IN_LIST allowed)
    list(APPEND refused ${dll})
  endif()
endforeach()
if(refused)
  list(JOIN refused ", " refused)
  if(REMOVE_ON_FAILURE)  # so that the next build links it again and fails again
    file(REMOVE ${PROGRAM})
  endif()
  message(FATAL_ERROR "${PROGRAM} imports from libraries outside the allowed list: ${refused}. "
    "Load them at run time with ui::LoadSystemLibrary.")
endif()
