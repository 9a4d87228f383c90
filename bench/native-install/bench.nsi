; The NSIS yardstick: installs TREE into the folder given with /D= and uninstalls it again. The
; data is stored, not compressed, as the Vantrel setup copies it from its data folder.
; Wine here runs 64-bit programs only.
Target amd64-unicode
Name "Vantrel bench ${SET}"
OutFile "${OUT}"
InstallDir "C:\vantrel-bench-nsis"
RequestExecutionLevel user
SetCompress off
SilentInstall silent
SilentUnInstall silent

Section
  SetOutPath "$INSTDIR"
  File /r "${TREE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
SectionEnd

Section "Uninstall"
  RMDir /r "$INSTDIR"
SectionEnd
