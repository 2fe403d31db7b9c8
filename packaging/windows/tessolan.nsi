; Per-user installer for Tessolan (makensis, from scripts/windows-package).
;   makensis -INPUTCHARSET UTF8 -DVERSION=2.8.0 -DSOURCE=dist/tessolan-2.8.0-win64 -DICON=tessolan.ico -DOUTFILE=setup.exe tessolan.nsi
; Installs into the user's own programs folder without administrator rights, so that Tessolan.ini
; beside the program stays writable. The uninstaller removes what was installed and keeps the
; settings and the patch collections (FW\, Patches\) unless the user asks to remove them too.
; A 64-bit installer for the 64-bit program (it also runs where no 32-bit Windows layer is).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessolan"

Name "Tessolan ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tessolan"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Tessolan ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tessolan.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Section "Tessolan"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${SOURCE}\tessolan.exe"
  File "${SOURCE}\tessolan-cli.exe"
  File "${SOURCE}\*.dll"
  File "${SOURCE}\qt.conf"
  File "${SOURCE}\README.txt"
  File "${SOURCE}\LICENSE.txt"
  File /r "${SOURCE}\platforms"
  File /r "${SOURCE}\styles"
  File /r "${SOURCE}\translations"
  ; The collections are the user's: an update adds what is missing and changes nothing there.
  SetOverwrite off
  File /r "${SOURCE}\FW"
  File /r "${SOURCE}\Patches"
  File /r "${SOURCE}\demo"
  SetOverwrite on

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tessolan.lnk" "$INSTDIR\tessolan.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tessolan"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tessolan.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tessolan"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\tessolan.exe"
  Delete "$INSTDIR\tessolan-cli.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\translations"
  Delete "$SMPROGRAMS\Tessolan.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Settings, definitions, patch collections and the demo firmware stay unless the user says so
  ; (silent uninstall keeps them).
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "Удалить также настройки (Tessolan.ini), папки FW и Patches с вашими патчами и демонстрационную прошивку?" \
    /SD IDNO IDNO keep
  Delete "$INSTDIR\Tessolan.ini"
  RMDir /r "$INSTDIR\FW"
  RMDir /r "$INSTDIR\Patches"
  RMDir /r "$INSTDIR\demo"
keep:
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"  ; only when nothing of the user's is left
SectionEnd
