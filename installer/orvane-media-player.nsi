; Windows installer of Orvane Media Player (NSIS 3, Modern UI 2, Spanish).
;
; Built by installer/Installer.cmake, which defines on makensis' command line:
;   VERSION       the program's version ("2.2")
;   PROGRAM_EXE   the built orvane-media-player.exe to install
;   OUTFILE       the installer to write
; and optionally:
;   VLC_DIR       a 64-bit VLC folder: its libvlc.dll, libvlccore.dll and
;                 plugins\ go beside the program
;   UNINST_SIGN   a command (with %1 for the file) that signs the uninstaller
;
; Command line of the built installer, besides NSIS' own /S and /D=folder:
;   /PREDETERMINADO  make the player the default for every media type, as
;                    the optional component does (useful with /S)
;
; Associations follow Windows' rules for sharing them: the player is offered
; for every type under OpenWithProgids, Applications\ and the Default
; Programs capabilities, but becomes a type's default only where no other
; program holds it, unless the user asks for it (the optional component).
; A default taken over is remembered and given back by the uninstaller.

Unicode true
; The program is 64-bit only, and so is the installer: it sees the 64-bit
; Program Files folder and registry without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!ifndef VERSION | PROGRAM_EXE | OUTFILE
  !error "VERSION, PROGRAM_EXE and OUTFILE must be defined"
!endif

!define APP_NAME "Orvane Media Player"
!define APP_EXE "orvane-media-player.exe"
!define PUBLISHER "Orvane Media"
!define APP_KEY "Software\${APP_NAME}"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_NAME}"
!define APP_PATHS_KEY "Software\Microsoft\Windows\CurrentVersion\App Paths\${APP_EXE}"
!define CLASSES "Software\Classes"
!define PROGID_MEDIA "OrvaneMediaPlayer.Media"
!define PROGID_LIST "OrvaneMediaPlayer.M3U"
!define VERB "OrvaneMediaPlayer"
!define VERB_LABEL "Reproducir con Orvane Media Player"
; Seconds a silent run waits for a running player to end before it gives up.
!ifndef SILENT_WAIT_SECONDS
  !define SILENT_WAIT_SECONDS 300
!endif
; Seconds an interactive run waits before it asks the user to close it.
!define INTERACTIVE_WAIT_SECONDS 10

!ifdef UNINST_SIGN
  !uninstfinalize '${UNINST_SIGN}'
!endif

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP_NAME}"
; An update goes where the installed version is.
InstallDirRegKey HKLM "${APP_KEY}" "InstallDir"
BrandingText "${APP_NAME} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1034 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=1034 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1034 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1034 "FileDescription" "Instalador de ${APP_NAME}"
VIAddVersionKey /LANG=1034 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1034 "LegalCopyright" "${PUBLISHER}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define MUI_ABORTWARNING
; The program's own icon (APP_ICON, drawn from its SVG at build time) on the
; installer and the uninstaller.
!define MUI_ICON "${APP_ICON}"
!define MUI_UNICON "${APP_ICON}"
; The program's icon groups, by their index in the executable ("exe,N").
!define ICON_INDEX_PROGRAM 0
!define ICON_INDEX_AUDIO 1
!define ICON_INDEX_LIST 2
!define ICON_INDEX_VIDEO 3
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Ejecutar ${APP_NAME}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Spanish"

; ---- the media types -------------------------------------------------------

; The types that the player's folder scan accepts, and M3U lists. Calls
; MACRO with each extension and the ProgID that opens it.
!macro ForEachType MACRO
  !insertmacro ${MACRO} ".mp4" "${PROGID_MEDIA}"
  !insertmacro ${MACRO} ".mkv" "${PROGID_MEDIA}"
  !insertmacro ${MACRO} ".avi" "${PROGID_MEDIA}"
  !insertmacro ${MACRO} ".mp3" "${PROGID_MEDIA}"
  !insertmacro ${MACRO} ".wav" "${PROGID_MEDIA}"
  !insertmacro ${MACRO} ".flac" "${PROGID_MEDIA}"
  !insertmacro ${MACRO} ".mov" "${PROGID_MEDIA}"
  !insertmacro ${MACRO} ".wmv" "${PROGID_MEDIA}"
  !insertmacro ${MACRO} ".mpg" "${PROGID_MEDIA}"
  !insertmacro ${MACRO} ".mpeg" "${PROGID_MEDIA}"
  !insertmacro ${MACRO} ".m3u" "${PROGID_LIST}"
!macroend

!define PROGRAM_COMMAND '"$INSTDIR\${APP_EXE}" "%1"'

!macro RegisterType EXT PROGID
  WriteRegStr HKLM "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKLM "${CLASSES}\Applications\${APP_EXE}\SupportedTypes" "${EXT}" ""
  WriteRegStr HKLM "${APP_KEY}\Capabilities\FileAssociations" "${EXT}" "${PROGID}"
  ; The context-menu entry stands beside whatever program opens the type.
  WriteRegStr HKLM "${CLASSES}\SystemFileAssociations\${EXT}\shell\${VERB}" "" "${VERB_LABEL}"
  WriteRegStr HKLM "${CLASSES}\SystemFileAssociations\${EXT}\shell\${VERB}" "Icon" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr HKLM "${CLASSES}\SystemFileAssociations\${EXT}\shell\${VERB}\command" "" '${PROGRAM_COMMAND}'
  Push "${EXT}"
  Push "${PROGID}"
  Call ClaimDefault
!macroend

!macro UnregisterType EXT PROGID
  DeleteRegValue HKLM "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKLM "${CLASSES}\${EXT}\OpenWithProgids"
  DeleteRegKey HKLM "${CLASSES}\SystemFileAssociations\${EXT}\shell\${VERB}"
  DeleteRegKey /ifempty HKLM "${CLASSES}\SystemFileAssociations\${EXT}\shell"
  DeleteRegKey /ifempty HKLM "${CLASSES}\SystemFileAssociations\${EXT}"
  Push "${EXT}"
  Push "${PROGID}"
  Call un.ReleaseDefault
!macroend

!macro WriteProgId PROGID DESCRIPTION
  WriteRegStr HKLM "${CLASSES}\${PROGID}" "" "${DESCRIPTION}"
  WriteRegStr HKLM "${CLASSES}\${PROGID}" "FriendlyTypeName" "${DESCRIPTION}"
  WriteRegStr HKLM "${CLASSES}\${PROGID}\DefaultIcon" "" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr HKLM "${CLASSES}\${PROGID}\shell\open" "FriendlyAppName" "${APP_NAME}"
  WriteRegStr HKLM "${CLASSES}\${PROGID}\shell\open\command" "" '${PROGRAM_COMMAND}'
!macroend

; ---- waiting for a running player ------------------------------------------

; A running program cannot be replaced or deleted: its file is locked. The
; update flow starts this installer and then closes the player, so the
; player may still be ending; wait for its file to come free. An interactive
; run asks the user after a while; a silent one waits longer, then fails.
!macro WaitForProgramFunction PREFIX
Function ${PREFIX}WaitForProgram
  Push $0
  Push $1
  Push $2
  StrCpy $0 0 ; half-seconds waited
  ${If} ${Silent}
    IntOp $2 ${SILENT_WAIT_SECONDS} * 2
  ${Else}
    IntOp $2 ${INTERACTIVE_WAIT_SECONDS} * 2
  ${EndIf}
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\${APP_EXE}"
      ${Break}
    ${EndIf}
    ClearErrors
    FileOpen $1 "$INSTDIR\${APP_EXE}" a
    ${IfNot} ${Errors}
      FileClose $1
      ${Break}
    ${EndIf}
    ${If} $0 == 0
      DetailPrint "Esperando a que se cierre ${APP_NAME}..."
    ${EndIf}
    IntOp $0 $0 + 1
    ${If} $0 >= $2
      ${If} ${Silent}
        SetErrorLevel 2
        Abort "${APP_NAME} sigue abierto y no se puede actualizar."
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${APP_NAME} sigue abierto y no se puede actualizar mientras funcione.$\r$\n$\r$\nCiérrelo y vuelva a intentarlo." \
        /SD IDCANCEL IDRETRY +2
      Abort "${APP_NAME} sigue abierto."
      StrCpy $0 1
    ${EndIf}
    Sleep 500
  ${Loop}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro WaitForProgramFunction ""
!insertmacro WaitForProgramFunction "un."

; ---- defaults: taken only where free, or where the user asked --------------

Var TakeOverDefaults

; Stack: extension, ProgID (ProgID on top). Makes ProgID the type's default
; when no other program holds the type (no class named for it, for this
; user or the machine, and no choice the user made in Explorer), or when the
; user asked for it; a machine-wide default taken over is remembered.
Function ClaimDefault
  Exch $1 ; ProgID
  Exch
  Exch $0 ; extension
  Push $2
  Push $3
  ReadRegStr $2 HKCR "$0" ""
  ReadRegStr $3 HKCU "Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\$0\UserChoice" "ProgId"
  ${If} $2 == $1
    ; Ours already (an update): nothing to remember.
  ${ElseIf} $TakeOverDefaults == 1
  ${OrIf} $2 == ""
    ${If} $3 == ""
    ${OrIf} $TakeOverDefaults == 1
      ReadRegStr $2 HKLM "${CLASSES}\$0" ""
      ${If} $2 != ""
      ${AndIf} $2 != $1
        WriteRegStr HKLM "${APP_KEY}\PreviousDefaults" "$0" "$2"
      ${EndIf}
      WriteRegStr HKLM "${CLASSES}\$0" "" "$1"
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $0
  Pop $1
FunctionEnd

; Stack: extension, ProgID (ProgID on top). Where the type's machine-wide
; default is still ours, gives back the one taken over, or clears it.
Function un.ReleaseDefault
  Exch $1 ; ProgID
  Exch
  Exch $0 ; extension
  Push $2
  ReadRegStr $2 HKLM "${CLASSES}\$0" ""
  ${If} $2 == $1
    ReadRegStr $2 HKLM "${APP_KEY}\PreviousDefaults" "$0"
    ${If} $2 != ""
      WriteRegStr HKLM "${CLASSES}\$0" "" "$2"
    ${Else}
      DeleteRegValue HKLM "${CLASSES}\$0" ""
      DeleteRegKey /ifempty HKLM "${CLASSES}\$0"
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $0
  Pop $1
FunctionEnd

!macro NotifyAssociationsChanged
  ; SHCNE_ASSOCCHANGED, so Explorer shows the new entries at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

; The installer runs as administrator; the player must not. Explorer starts
; it as the signed-in user, as a double click would.
Function StartProgram
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\${APP_EXE}"'
FunctionEnd

; ---- sections --------------------------------------------------------------

Section "${APP_NAME}" SecProgram
  SectionIn RO
  SetShellVarContext all
  Call WaitForProgram

  SetOutPath "$INSTDIR"
  File "/oname=${APP_EXE}" "${PROGRAM_EXE}"
!ifdef VLC_DIR
  File "${VLC_DIR}\libvlc.dll"
  File "${VLC_DIR}\libvlccore.dll"
  SetOutPath "$INSTDIR\plugins"
  File /r "${VLC_DIR}\plugins\*.*"
  SetOutPath "$INSTDIR"
!endif
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\${APP_EXE}" "" "$INSTDIR\${APP_EXE}" 0

  WriteRegStr HKLM "${APP_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${APP_KEY}" "Version" "${VERSION}"
  WriteRegStr HKLM "${APP_PATHS_KEY}" "" "$INSTDIR\${APP_EXE}"
  WriteRegStr HKLM "${APP_PATHS_KEY}" "Path" "$INSTDIR"

  ; The program among the installed applications.
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" "$0"

  ; Opening media: ProgIDs, "Open with", Default Programs.
  !insertmacro WriteProgId "${PROGID_MEDIA}" "Archivo multimedia"
  !insertmacro WriteProgId "${PROGID_LIST}" "Lista de reproducción M3U"
  WriteRegStr HKLM "${CLASSES}\${PROGID_LIST}\DefaultIcon" "" '"$INSTDIR\${APP_EXE}",${ICON_INDEX_LIST}'
  WriteRegStr HKLM "${CLASSES}\Applications\${APP_EXE}" "FriendlyAppName" "${APP_NAME}"
  WriteRegStr HKLM "${CLASSES}\Applications\${APP_EXE}\DefaultIcon" "" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr HKLM "${CLASSES}\Applications\${APP_EXE}\shell\open\command" "" '${PROGRAM_COMMAND}'
  WriteRegStr HKLM "${APP_KEY}\Capabilities" "ApplicationName" "${APP_NAME}"
  WriteRegStr HKLM "${APP_KEY}\Capabilities" "ApplicationDescription" \
    "Reproductor de audio, vídeo y radios de Internet"
  WriteRegStr HKLM "Software\RegisteredApplications" "${APP_NAME}" "${APP_KEY}\Capabilities"

  ; "Reproducir con Orvane Media Player" on folders.
  WriteRegStr HKLM "${CLASSES}\Directory\shell\${VERB}" "" "${VERB_LABEL}"
  WriteRegStr HKLM "${CLASSES}\Directory\shell\${VERB}" "Icon" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr HKLM "${CLASSES}\Directory\shell\${VERB}\command" "" '"$INSTDIR\${APP_EXE}" "%V"'
SectionEnd

; The user's choice only: the types are claimed by the section after it.
Section /o "Usar como reproductor predeterminado" SecDefaults
SectionEnd

Section "-Tipos de archivo"
  StrCpy $TakeOverDefaults 0
  ${If} ${SectionIsSelected} ${SecDefaults}
    StrCpy $TakeOverDefaults 1
  ${EndIf}
  !insertmacro ForEachType RegisterType
  !insertmacro NotifyAssociationsChanged
SectionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${APP_NAME} necesita una versión de Windows de 64 bits." /SD IDOK
    SetErrorLevel 1
    Quit
  ${EndIf}
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PREDETERMINADO" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecDefaults} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

; ---- uninstaller -----------------------------------------------------------

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  Call un.WaitForProgram

  !insertmacro ForEachType UnregisterType
  DeleteRegKey HKLM "${CLASSES}\Directory\shell\${VERB}"
  DeleteRegKey HKLM "${CLASSES}\Applications\${APP_EXE}"
  DeleteRegKey HKLM "${CLASSES}\${PROGID_MEDIA}"
  DeleteRegKey HKLM "${CLASSES}\${PROGID_LIST}"
  DeleteRegValue HKLM "Software\RegisteredApplications" "${APP_NAME}"
  DeleteRegKey HKLM "${APP_PATHS_KEY}"
  DeleteRegKey HKLM "${UNINST_KEY}"
  DeleteRegKey HKLM "${APP_KEY}"
  !insertmacro NotifyAssociationsChanged

  Delete "$SMPROGRAMS\${APP_NAME}.lnk"

  Delete "$INSTDIR\${APP_EXE}"
!ifdef VLC_DIR
  Delete "$INSTDIR\libvlc.dll"
  Delete "$INSTDIR\libvlccore.dll"
  RMDir /r "$INSTDIR\plugins"
!endif
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: anything the user put there stays.
  RMDir "$INSTDIR"
SectionEnd
