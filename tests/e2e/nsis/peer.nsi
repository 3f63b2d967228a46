; The wizard of Setup.exe made with NSIS 3 and Modern UI 2, uncompressed and with
; the same payload files: the peer of Setup.exe in the start-up benchmark.
;   makensis -V2 -DOUT=<exe> -DART=<art folder> -DBANNER=<banner bitmap> -DHELP=<Help.CHM> -DPROGRAM=<Karvelo.exe>
;            -DUNINSTALLER=<unin00000.exe> -DICONS=<Fileoperation.DLL> peer.nsi
SetCompress off
Name "Karvelo"
Caption "Setup-Karvelo"
OutFile "${OUT}"
InstallDir "$DOCUMENTS\Karvelo"
RequestExecutionLevel user

!include "MUI2.nsh"
!define MUI_ICON "${ART}/karvelo_setup.ico"
!define MUI_UNICON "${ART}/karvelo_setup.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${BANNER}"
!define MUI_HEADERIMAGE
!define MUI_ABORTWARNING

Var StartMenuFolder

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "licence.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_STARTMENU Application $StartMenuFolder
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Karvelo.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

Section "-Program files"
  SetOutPath "$INSTDIR"
  File "${HELP}"
  File "${PROGRAM}"
  File "${UNINSTALLER}"
  File "${ICONS}"
  !insertmacro MUI_STARTMENU_WRITE_BEGIN Application
    CreateDirectory "$SMPROGRAMS\$StartMenuFolder"
    CreateShortcut "$SMPROGRAMS\$StartMenuFolder\Karvelo.lnk" "$INSTDIR\Karvelo.exe"
  !insertmacro MUI_STARTMENU_WRITE_END
SectionEnd

Section "Create a desktop icon"
  CreateShortcut "$DESKTOP\Karvelo.lnk" "$INSTDIR\Karvelo.exe"
SectionEnd
