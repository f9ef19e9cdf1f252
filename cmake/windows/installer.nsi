; The Windows installer: the program folder that scripts/windows gathers, installed for the current
; user (no administrator rights), with a Start menu entry and an uninstaller.
; makensis -DDIST=<program folder> -DOUT=<setup.exe> -DVERSION=<x.y.z> installer.nsi
Unicode true
!include "MUI2.nsh"

Name "Ciravo"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\Ciravo"
InstallDirRegKey HKCU "Software\Ciravo" "InstallDir"
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ciravo"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Vietnamese"

Section "Ciravo"
  SetOutPath "$INSTDIR"
  File /r "${DIST}\*.*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Ciravo.lnk" "$INSTDIR\ciravo.exe"
  WriteRegStr HKCU "Software\Ciravo" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Ciravo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ciravo.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Ciravo.lnk"
  RMDir /r "$INSTDIR"
  ; The program registers itself as the handler of ciravo: links when it starts.
  DeleteRegKey HKCU "Software\Classes\ciravo"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Ciravo"
SectionEnd
