; The Windows installer of Kenmei: installs for the current user, without
; administrator rights, into %LOCALAPPDATA%\Programs\Kenmei, with a Start-menu
; entry "Kenmei" and an uninstaller that takes away everything it put there.
; Made by scripts/windows/build.sh with NSIS's makensis, which defines:
;   VERSION  the program's version
;   STAGE    the folder that holds the files to install (kenmei.exe and the licences)
;   ICON     the program's icon, for the installer and the uninstaller
;   LICENCE  the text of the licence page
;   OUTFILE  the installer to write
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
; The files get the time they are installed; the installer holds no dates, so
; the same tree makes the same installer.
SetDateSave off

!define APP "Kenmei"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP}"
VIAddVersionKey /LANG=0 "FileDescription" "${APP} installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 The Kenmei developers"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_LICENSEPAGE_TEXT_TOP "Kenmei is free software (MIT licence); Qt, built into it, is under the GNU LGPL 3."
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\kenmei.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

Section "Kenmei"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${STAGE}/kenmei.exe"
    File "${STAGE}/LICENSE.txt"
    File "${STAGE}/NOTICE.txt"
    File "${STAGE}/QtThirdParty.txt"
    File "${STAGE}/LGPL-3.0.txt"
    File "${STAGE}/GPL-3.0.txt"
    File "${STAGE}/OFL-fonts.txt"
    File "${STAGE}/CC-BY-4.0-map-data.txt"
    File "${STAGE}/MinGW-w64-runtime.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\kenmei.exe" "" "$INSTDIR\kenmei.exe" 0

    ; Apps & features lists the program for this user.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Kenmei developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kenmei.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${APP}.lnk"
    Delete "$INSTDIR\kenmei.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\NOTICE.txt"
    Delete "$INSTDIR\QtThirdParty.txt"
    Delete "$INSTDIR\LGPL-3.0.txt"
    Delete "$INSTDIR\GPL-3.0.txt"
    Delete "$INSTDIR\OFL-fonts.txt"
    Delete "$INSTDIR\CC-BY-4.0-map-data.txt"
    Delete "$INSTDIR\MinGW-w64-runtime.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    ; The folder of per-user programs, if the installer made it and nothing else is in it.
    RMDir "$LOCALAPPDATA\Programs"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
