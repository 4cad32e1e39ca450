; Windows installer of Orvane Media Player (NSIS 3, Modern UI 2, Spanish).
;
; Built by installer/Installer.cmake, which defines on makensis' command line:
;   VERSION       the program's version ("2.2")
;   PROGRAM_EXE   the built orvane-media-player.exe to install
;   OUTFILE       the installer to write
; and optionally:
;   VLC_DIR       a 64-bit VLC folder: its libvlc.dll, libvlccore.dll and
;                 plugins\ go beside the program
;   VLC_LICENSE_DIR, VLC_LICENSE_PAGE  (with VLC_DIR) the engine's licence
;                 texts, installed beside it, and the licence page's text
;   SERVER_BASE   the maker's server, for the installed-applications entry
;   UNINST_SIGN   a command (with %1 for the file) that signs the uninstaller
;
; Command line of the built installer, besides NSIS' own /S and /D=folder:
;   /PREDETERMINADO  make the player the default for every media type, as
;                    the optional component does (useful with /S)
;   /ALLUSERS        install for every user of the machine (Program Files,
;                    HKLM); needs administrator rights
;   /CURRENTUSER     install for the user who runs it alone
;                    (%LOCALAPPDATA%\Programs, HKCU); needs no rights
; Without either, an installation already there keeps its kind (the one
; whose folder /D names first: the update flow passes its own folder), and
; a new one is for all users when run by an administrator.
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
; An administrator is asked to elevate (an installation for all users); any
; other user installs for themself.
RequestExecutionLevel highest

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
!define PROGID_PREFIX "OrvaneMediaPlayer"
; The one ProgID of every media type before each had its own name; an
; update takes it over and takes it away.
!define PROGID_OLD_MEDIA "OrvaneMediaPlayer.Media"
!define PROGID_LIST "OrvaneMediaPlayer.M3U"
!define VERB "OrvaneMediaPlayer"
!define VERB_LABEL "Reproducir con Orvane Media Player"
; The engine's licence texts, beside it.
!define VLC_LICENSE_FOLDER "Licencias de VLC"
; Seconds a silent run waits for a running player to end before it gives up.
!ifndef SILENT_WAIT_SECONDS
  !define SILENT_WAIT_SECONDS 300
!endif
; Seconds an interactive run waits before it asks the user to close it.
!define INTERACTIVE_WAIT_SECONDS 10

!ifdef UNINST_SIGN
  !uninstfinalize '${UNINST_SIGN}'
!endif

; Where VLC's own download page is: told to the user, never opened.
!define VLC_DOWNLOAD_URL "https://www.videolan.org/vlc/download-windows.html"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
; No default here: .onInit picks the folder for the kind of installation
; (and an update goes where the installed version is); a folder given with
; /D is already in $INSTDIR then.
InstallDir ""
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
!ifdef VLC_LICENSE_PAGE
  !define MUI_LICENSEPAGE_TEXT_TOP "Este instalador incluye el motor multimedia VLC 3 con sus licencias."
  !insertmacro MUI_PAGE_LICENSE "${VLC_LICENSE_PAGE}"
!endif
Page custom InstallModePage InstallModePageLeave
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
Page custom EnginePage
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Ejecutar ${APP_NAME}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Spanish"
!include nsDialogs.nsh

; ---- the media types -------------------------------------------------------

; The types that the player's folder scan accepts, and M3U lists. Calls
; MACRO with each extension, the ProgID that opens it, its Spanish name and
; the index of its kind's icon (audio, video, list) in the program.
!macro ForEachType MACRO
  !insertmacro ${MACRO} ".mp4" "${PROGID_PREFIX}.mp4" "Vídeo MP4" ${ICON_INDEX_VIDEO}
  !insertmacro ${MACRO} ".mkv" "${PROGID_PREFIX}.mkv" "Vídeo Matroska (MKV)" ${ICON_INDEX_VIDEO}
  !insertmacro ${MACRO} ".avi" "${PROGID_PREFIX}.avi" "Vídeo AVI" ${ICON_INDEX_VIDEO}
  !insertmacro ${MACRO} ".mp3" "${PROGID_PREFIX}.mp3" "Archivo de audio MP3" ${ICON_INDEX_AUDIO}
  !insertmacro ${MACRO} ".wav" "${PROGID_PREFIX}.wav" "Archivo de audio WAV" ${ICON_INDEX_AUDIO}
  !insertmacro ${MACRO} ".flac" "${PROGID_PREFIX}.flac" "Archivo de audio FLAC" ${ICON_INDEX_AUDIO}
  !insertmacro ${MACRO} ".mov" "${PROGID_PREFIX}.mov" "Vídeo QuickTime (MOV)" ${ICON_INDEX_VIDEO}
  !insertmacro ${MACRO} ".wmv" "${PROGID_PREFIX}.wmv" "Vídeo de Windows Media (WMV)" ${ICON_INDEX_VIDEO}
  !insertmacro ${MACRO} ".mpg" "${PROGID_PREFIX}.mpg" "Vídeo MPEG" ${ICON_INDEX_VIDEO}
  !insertmacro ${MACRO} ".mpeg" "${PROGID_PREFIX}.mpeg" "Vídeo MPEG" ${ICON_INDEX_VIDEO}
  !insertmacro ${MACRO} ".m3u" "${PROGID_LIST}" "Lista de reproducción M3U" ${ICON_INDEX_LIST}
!macroend

!define PROGRAM_COMMAND '"$INSTDIR\${APP_EXE}" "%1"'

!macro RegisterType EXT PROGID DESCRIPTION ICON
  !insertmacro WriteProgId "${PROGID}" "${DESCRIPTION}" "${ICON}"
  DeleteRegValue SHCTX "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID_OLD_MEDIA}"
  WriteRegStr SHCTX "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "${CLASSES}\Applications\${APP_EXE}\SupportedTypes" "${EXT}" ""
  WriteRegStr SHCTX "${APP_KEY}\Capabilities\FileAssociations" "${EXT}" "${PROGID}"
  ; The context-menu entry stands beside whatever program opens the type.
  WriteRegStr SHCTX "${CLASSES}\SystemFileAssociations\${EXT}\shell\${VERB}" "" "${VERB_LABEL}"
  WriteRegStr SHCTX "${CLASSES}\SystemFileAssociations\${EXT}\shell\${VERB}" "Icon" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr SHCTX "${CLASSES}\SystemFileAssociations\${EXT}\shell\${VERB}\command" "" '${PROGRAM_COMMAND}'
  Push "${EXT}"
  Push "${PROGID}"
  Call ClaimDefault
!macroend

!macro UnregisterType EXT PROGID DESCRIPTION ICON
  DeleteRegKey SHCTX "${CLASSES}\${PROGID}"
  DeleteRegValue SHCTX "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}"
  DeleteRegValue SHCTX "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID_OLD_MEDIA}"
  DeleteRegKey /ifempty SHCTX "${CLASSES}\${EXT}\OpenWithProgids"
  DeleteRegKey SHCTX "${CLASSES}\SystemFileAssociations\${EXT}\shell\${VERB}"
  DeleteRegKey /ifempty SHCTX "${CLASSES}\SystemFileAssociations\${EXT}\shell"
  DeleteRegKey /ifempty SHCTX "${CLASSES}\SystemFileAssociations\${EXT}"
  Push "${EXT}"
  Push "${PROGID}"
  Call un.ReleaseDefault
!macroend

!macro WriteProgId PROGID DESCRIPTION ICON
  WriteRegStr SHCTX "${CLASSES}\${PROGID}" "" "${DESCRIPTION}"
  WriteRegStr SHCTX "${CLASSES}\${PROGID}" "FriendlyTypeName" "${DESCRIPTION}"
  WriteRegStr SHCTX "${CLASSES}\${PROGID}\DefaultIcon" "" '"$INSTDIR\${APP_EXE}",${ICON}'
  WriteRegStr SHCTX "${CLASSES}\${PROGID}\shell\open" "FriendlyAppName" "${APP_NAME}"
  WriteRegStr SHCTX "${CLASSES}\${PROGID}\shell\open\command" "" '${PROGRAM_COMMAND}'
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
; user asked for it; a default taken over (machine's or user's, as the
; installation is) is remembered. Windows 8 and later keep the user's own
; choice (UserChoice) above this: the default-apps page is where the user
; makes the player theirs, and the installer opens it when asked to.
Function ClaimDefault
  Exch $1 ; ProgID
  Exch
  Exch $0 ; extension
  Push $2
  Push $3
  ReadRegStr $2 HKCR "$0" ""
  ReadRegStr $3 HKCU "Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\$0\UserChoice" "ProgId"
  ${If} $2 == "${PROGID_OLD_MEDIA}"
    ; Ours under the name every type had before: the type's own now.
    WriteRegStr SHCTX "${CLASSES}\$0" "" "$1"
  ${ElseIf} $2 == $1
    ; Ours already (an update): nothing to remember.
  ${ElseIf} $TakeOverDefaults == 1
  ${OrIf} $2 == ""
    ${If} $3 == ""
    ${OrIf} $TakeOverDefaults == 1
      ReadRegStr $2 SHCTX "${CLASSES}\$0" ""
      ${If} $2 != ""
      ${AndIf} $2 != $1
        WriteRegStr SHCTX "${APP_KEY}\PreviousDefaults" "$0" "$2"
      ${EndIf}
      WriteRegStr SHCTX "${CLASSES}\$0" "" "$1"
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $0
  Pop $1
FunctionEnd

; Stack: extension, ProgID (ProgID on top). Where the type's default is
; still ours, gives back the one taken over, or clears it.
Function un.ReleaseDefault
  Exch $1 ; ProgID
  Exch
  Exch $0 ; extension
  Push $2
  ReadRegStr $2 SHCTX "${CLASSES}\$0" ""
  ${If} $2 == $1
  ${OrIf} $2 == "${PROGID_OLD_MEDIA}"
    ReadRegStr $2 SHCTX "${APP_KEY}\PreviousDefaults" "$0"
    ${If} $2 != ""
      WriteRegStr SHCTX "${CLASSES}\$0" "" "$2"
    ${Else}
      DeleteRegValue SHCTX "${CLASSES}\$0" ""
      DeleteRegKey /ifempty SHCTX "${CLASSES}\$0"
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

; The installer may run as administrator; the player must not. Explorer
; starts it as the signed-in user, as a double click would.
Function StartProgram
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\${APP_EXE}"'
FunctionEnd

; ---- for whom: every user of the machine, or the one running it -----------

Var InstallMode  ; "all" or "user"
Var ModeAsked    ; 1 when the command line or the folder given decided it
Var IsAdmin
Var ModeAllRadio
Var ModeUserRadio

; $INSTDIR for the kind of installation chosen: where it is installed
; already, else the kind's own folder.
!macro UseInstallMode MODE
  StrCpy $InstallMode ${MODE}
  ${If} ${MODE} == "all"
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
!macroend

Function DefaultFolderForMode
  ReadRegStr $0 SHCTX "${APP_KEY}" "InstallDir"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${ElseIf} $InstallMode == "all"
    StrCpy $INSTDIR "$PROGRAMFILES64\${APP_NAME}"
  ${Else}
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${APP_NAME}"
  ${EndIf}
FunctionEnd

Function InstallModePage
  ${If} $ModeAsked == 1
  ${OrIf} $IsAdmin != 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Tipo de instalación" "Elija para quién se instala ${APP_NAME}."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 10u 100% 24u "Para todos los usuarios de este equipo (en Archivos de programa; necesita permisos de administrador)"
  Pop $ModeAllRadio
  ${NSD_CreateRadioButton} 0 40u 100% 24u "Solo para mí (en mi carpeta de programas; no necesita permisos de administrador)"
  Pop $ModeUserRadio
  ${If} $InstallMode == "all"
    ${NSD_Check} $ModeAllRadio
  ${Else}
    ${NSD_Check} $ModeUserRadio
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function InstallModePageLeave
  ${NSD_GetState} $ModeUserRadio $0
  ${If} $0 == ${BST_CHECKED}
    !insertmacro UseInstallMode "user"
  ${Else}
    !insertmacro UseInstallMode "all"
  ${EndIf}
  Call DefaultFolderForMode
FunctionEnd

; ---- the engine -------------------------------------------------------------

Var EngineFound

; Looks for the engine where the program does: a libvlc.dll beside it
; (bundled now or by an earlier installation), then the 64-bit VLC that the
; registry names, then VLC's usual folder. A library whose version says it
; is not VLC 3 does not count; one without a version is taken as it is, as
; the program would.
!macro EngineIn DIR
  ${If} $EngineFound != 1
  ${AndIf} ${FileExists} "${DIR}\libvlc.dll"
    ClearErrors
    GetDLLVersion "${DIR}\libvlc.dll" $R0 $R1
    ${If} ${Errors}
      StrCpy $EngineFound 1
    ${Else}
      IntOp $R0 $R0 >> 16
      ${If} $R0 == 3
        StrCpy $EngineFound 1
      ${EndIf}
    ${EndIf}
  ${EndIf}
!macroend

Function FindEngine
  Push $R0
  Push $R1
  Push $R2
  StrCpy $EngineFound 0
!ifdef VLC_DIR
  StrCpy $EngineFound 1
!endif
  !insertmacro EngineIn "$INSTDIR"
  ReadRegStr $R2 HKLM "Software\VideoLAN\VLC" "InstallDir"
  ${If} $R2 != ""
    !insertmacro EngineIn "$R2"
  ${EndIf}
  !insertmacro EngineIn "$PROGRAMFILES64\VideoLAN\VLC"
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; Shown only when no engine was found and none comes with this installer.
; The address is text to copy: nothing is opened on the user's behalf.
Function EnginePage
  Call FindEngine
  ${If} $EngineFound == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Motor multimedia VLC" "${APP_NAME} necesita VLC 3 de 64 bits."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 48u "No se encontró en este equipo VLC 3 de 64 bits, el motor multimedia con el que ${APP_NAME} reproduce audio y vídeo. Sin él, el programa no puede abrirse.$\r$\n$\r$\nDescargue e instale la edición de 64 bits de VLC 3 desde su página de descargas:"
  Pop $0
  ${NSD_CreateText} 0 52u 100% 13u "${VLC_DOWNLOAD_URL}"
  Pop $0
  SendMessage $0 ${EM_SETREADONLY} 1 0
  ${NSD_CreateLabel} 0 72u 100% 30u "La instalación puede seguir; instale VLC antes de abrir ${APP_NAME}."
  Pop $0
  nsDialogs::Show
FunctionEnd

; Without an engine the program cannot start: "Ejecutar" is not ticked.
Function FinishPageShow
  Call FindEngine
  ${If} $EngineFound != 1
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
  ${EndIf}
FunctionEnd

; ---- sections --------------------------------------------------------------

Section "${APP_NAME}" SecProgram
  SectionIn RO
  Call WaitForProgram

  SetOutPath "$INSTDIR"
  File "/oname=${APP_EXE}" "${PROGRAM_EXE}"
!ifdef VLC_DIR
  File "${VLC_DIR}\libvlc.dll"
  File "${VLC_DIR}\libvlccore.dll"
  SetOutPath "$INSTDIR\plugins"
  File /r "${VLC_DIR}\plugins\*.*"
  SetOutPath "$INSTDIR\${VLC_LICENSE_FOLDER}"
  File /r "${VLC_LICENSE_DIR}\*.*"
  SetOutPath "$INSTDIR"
!endif
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\${APP_EXE}" "" "$INSTDIR\${APP_EXE}" 0

  WriteRegStr SHCTX "${APP_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr SHCTX "${APP_KEY}" "Version" "${VERSION}"
  WriteRegStr SHCTX "${APP_PATHS_KEY}" "" "$INSTDIR\${APP_EXE}"
  WriteRegStr SHCTX "${APP_PATHS_KEY}" "Path" "$INSTDIR"

  ; The program among the installed applications.
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayIcon" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr SHCTX "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
!ifdef SERVER_BASE
  WriteRegStr SHCTX "${UNINST_KEY}" "URLInfoAbout" "${SERVER_BASE}"
  WriteRegStr SHCTX "${UNINST_KEY}" "HelpLink" "${SERVER_BASE}"
!endif
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${UNINST_KEY}" "EstimatedSize" "$0"

  ; Opening media: ProgIDs (one per type, written with the types), "Open
  ; with", Default Programs.
  DeleteRegKey SHCTX "${CLASSES}\${PROGID_OLD_MEDIA}"
  WriteRegStr SHCTX "${CLASSES}\Applications\${APP_EXE}" "FriendlyAppName" "${APP_NAME}"
  WriteRegStr SHCTX "${CLASSES}\Applications\${APP_EXE}\DefaultIcon" "" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr SHCTX "${CLASSES}\Applications\${APP_EXE}\shell\open\command" "" '${PROGRAM_COMMAND}'
  WriteRegStr SHCTX "${APP_KEY}\Capabilities" "ApplicationName" "${APP_NAME}"
  WriteRegStr SHCTX "${APP_KEY}\Capabilities" "ApplicationDescription" \
    "Reproductor de audio, vídeo y radios de Internet"
  WriteRegStr SHCTX "${APP_KEY}\Capabilities" "ApplicationIcon" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr SHCTX "Software\RegisteredApplications" "${APP_NAME}" "${APP_KEY}\Capabilities"

  ; "Reproducir con Orvane Media Player" on folders and on drives. A drive
  ; comes as "D:\", whose closing backslash would escape the quote after
  ; it: "D:\." is the same folder.
  WriteRegStr SHCTX "${CLASSES}\Directory\shell\${VERB}" "" "${VERB_LABEL}"
  WriteRegStr SHCTX "${CLASSES}\Directory\shell\${VERB}" "Icon" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr SHCTX "${CLASSES}\Directory\shell\${VERB}\command" "" '"$INSTDIR\${APP_EXE}" "%V"'
  WriteRegStr SHCTX "${CLASSES}\Drive\shell\${VERB}" "" "${VERB_LABEL}"
  WriteRegStr SHCTX "${CLASSES}\Drive\shell\${VERB}" "Icon" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr SHCTX "${CLASSES}\Drive\shell\${VERB}\command" "" '"$INSTDIR\${APP_EXE}" "%V."'

  Call FindEngine
  ${If} $EngineFound != 1
    DetailPrint "${APP_NAME} necesita VLC 3 de 64 bits, que no se encontró: ${VLC_DOWNLOAD_URL}"
  ${EndIf}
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

; Windows 8 and later let only the user make a program the default (the
; hash-protected UserChoice): after an installation that was to take the
; types over, the default-apps page opens at the player, where the user
; confirms. A silent installation opens nothing.
Function .onInstSuccess
  ${If} $TakeOverDefaults == 1
  ${AndIfNot} ${Silent}
    ${If} $InstallMode == "all"
      ExecShell "open" "ms-settings:defaultapps?registeredAppMachine=${APP_NAME}"
    ${Else}
      ExecShell "open" "ms-settings:defaultapps?registeredAppUser=${APP_NAME}"
    ${EndIf}
  ${EndIf}
FunctionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${APP_NAME} necesita una versión de Windows de 64 bits." /SD IDOK
    SetErrorLevel 1
    Quit
  ${EndIf}
  SetRegView 64
  StrCpy $IsAdmin 0
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $IsAdmin 1
  ${EndIf}

  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PREDETERMINADO" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecDefaults} ${SF_SELECTED}
  ${EndIf}

  StrCpy $ModeAsked 0
  StrCpy $1 ""
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $2
  ${IfNot} ${Errors}
    StrCpy $1 "all"
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/CURRENTUSER" $2
  ${IfNot} ${Errors}
    StrCpy $1 "user"
  ${EndIf}
  ReadRegStr $2 HKCU "${APP_KEY}" "InstallDir"
  ReadRegStr $3 HKLM "${APP_KEY}" "InstallDir"
  ${If} $1 != ""
    StrCpy $ModeAsked 1
  ${ElseIf} $INSTDIR != ""
    ; A folder given with /D (the update flow gives its own): the kind of
    ; the installation that lives there.
    ${If} $INSTDIR == $2
      StrCpy $1 "user"
      StrCpy $ModeAsked 1
    ${ElseIf} $INSTDIR == $3
      StrCpy $1 "all"
      StrCpy $ModeAsked 1
    ${EndIf}
  ${EndIf}
  ${If} $1 == ""
    ${If} $2 != ""
    ${AndIf} $3 == ""
      StrCpy $1 "user"
    ${ElseIf} $3 != ""
    ${OrIf} $IsAdmin == 1
      StrCpy $1 "all"
    ${Else}
      StrCpy $1 "user"
    ${EndIf}
  ${EndIf}
  ${If} $1 == "all"
  ${AndIf} $IsAdmin != 1
    MessageBox MB_OK|MB_ICONSTOP "Para instalar ${APP_NAME} para todos los usuarios de este equipo se necesitan permisos de administrador. Puede instalarlo solo para usted (/CURRENTUSER)." /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
  !insertmacro UseInstallMode $1
  ${If} $INSTDIR == ""
    Call DefaultFolderForMode
  ${EndIf}
FunctionEnd

; ---- uninstaller -----------------------------------------------------------

; The engine's files, whichever build put them there: an installation that
; bundled the engine may have been updated by one that does not.
!macro RemoveEngineFiles
  Delete "$INSTDIR\libvlc.dll"
  Delete "$INSTDIR\libvlccore.dll"
  RMDir /r "$INSTDIR\plugins"
  RMDir /r "$INSTDIR\${VLC_LICENSE_FOLDER}"
!macroend

Function un.onInit
  SetRegView 64
  ; For whom it was installed: the user's own installation lives where
  ; the user's record says.
  ReadRegStr $0 HKCU "${APP_KEY}" "InstallDir"
  ${If} $0 != ""
  ${AndIf} $0 == $INSTDIR
    !insertmacro UseInstallMode "user"
  ${Else}
    !insertmacro UseInstallMode "all"
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.WaitForProgram

  !insertmacro ForEachType UnregisterType
  DeleteRegKey SHCTX "${CLASSES}\Directory\shell\${VERB}"
  DeleteRegKey SHCTX "${CLASSES}\Drive\shell\${VERB}"
  DeleteRegKey SHCTX "${CLASSES}\Applications\${APP_EXE}"
  DeleteRegKey SHCTX "${CLASSES}\${PROGID_OLD_MEDIA}"
  DeleteRegValue SHCTX "Software\RegisteredApplications" "${APP_NAME}"
  DeleteRegKey SHCTX "${APP_PATHS_KEY}"
  DeleteRegKey SHCTX "${UNINST_KEY}"
  DeleteRegKey SHCTX "${APP_KEY}"
  !insertmacro NotifyAssociationsChanged

  Delete "$SMPROGRAMS\${APP_NAME}.lnk"

  Delete "$INSTDIR\${APP_EXE}"
  !insertmacro RemoveEngineFiles
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: anything the user put there stays.
  RMDir "$INSTDIR"
SectionEnd
