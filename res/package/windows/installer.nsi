; The per-user installer of Runevault Zindle for Windows. Made by scripts/package --windows:
;   makensis -DVERSION=<x.y> -DSTAGE=<install folder> -DINSTALL_LIST=<nsh> -DREMOVE_LIST=<nsh>
;            -DOUTFILE=<setup.exe> installer.nsi
; STAGE is what `cmake --install` put in one folder; the two lists, made from it, install each
; file and remove exactly those files again, so the uninstaller never deletes what it did not
; put there (the user's settings file may lie beside the program).
;
; Silent use: setup.exe /S [/D=folder]; uninstall.exe /S keeps the user's data,
; uninstall.exe /S /REMOVEDATA removes it too.

; A 64-bit installer for the 64-bit program (and Wine without 32-bit support can run it).
Target amd64-unicode
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define PRODUCT "Runevault Zindle"
!define PUBLISHER "Zindle team"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\RunevaultZindle"
; The companion's folder under %APPDATA% and %LOCALAPPDATA% (config/UserFolders.h).
!define DATA_FOLDER "Runevault Zindle"
!define SETTINGS_FILE "Quorvane.ini"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ManifestDPIAware true
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\zindle.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "Your settings, hand history and calibration stay on this computer unless you tick them below."
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetShellVarContext current
FunctionEnd

; A running companion keeps its program files open: the installer could not replace them, nor
; the uninstaller remove them, and would end half done. The check opens zindle.exe for writing,
; which the system refuses while the program runs. The user may close it and retry; cancelled
; (and always when silent) the step ends unfinished, with status 2, nothing changed.
!macro DefineProgramClosedCheck PREFIX
Function ${PREFIX}EnsureProgramClosed
    retry:
    IfFileExists "$INSTDIR\zindle.exe" 0 closed
    ClearErrors
    FileOpen $0 "$INSTDIR\zindle.exe" a
    IfErrors running
    FileClose $0
    Goto closed
    running:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${PRODUCT} is running from $INSTDIR.$\r$\nClose it (Exit on its menu or on its tray icon's menu), then press Retry." \
        /SD IDCANCEL IDRETRY retry
    DetailPrint "${PRODUCT} is running from $INSTDIR; nothing was changed."
    Abort "${PRODUCT} is running: close it, then try again."
    closed:
FunctionEnd
!macroend
!insertmacro DefineProgramClosedCheck ""
!insertmacro DefineProgramClosedCheck "un."

Section "Install"
    SetShellVarContext current
    Call EnsureProgramClosed
    SetOutPath "$INSTDIR"
    !include "${INSTALL_LIST}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\zindle.exe" "" "$INSTDIR\zindle.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zindle.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "-un.Program"
    SetShellVarContext current
    Call un.EnsureProgramClosed
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    !include "${REMOVE_LIST}"
    Delete "$INSTDIR\uninstall.exe"
    ; Stays while the user's settings file is in it.
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Settings, history and calibration" SectionRemoveData
    SetShellVarContext current
    Delete "$INSTDIR\${SETTINGS_FILE}"
    RMDir "$INSTDIR"
    RMDir /r "$APPDATA\${DATA_FOLDER}"
    RMDir /r "$LOCALAPPDATA\${DATA_FOLDER}"
SectionEnd

Function un.onInit
    SetShellVarContext current
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVEDATA" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SectionRemoveData}
    ${EndIf}
FunctionEnd
