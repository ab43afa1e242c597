#!/usr/bin/env bash
# Lays out a source folder as an administrator would put it on a share or a CD:
#   make-kit.sh BIN_FOLDER KIT_FOLDER
# BIN_FOLDER is the Windows build's bin folder (Setup.exe, UNZDLL.DLL, Uninstall.exe, Payroll.exe).
set -euo pipefail
bin=$1
kit=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf "$kit"
mkdir -p "$kit" "$work/main/Help" "$work/data" "$work/reports"
cp "$bin/Setup.exe" "$bin/UNZDLL.DLL" "$kit/"

crlf() { sed 's/$/\r/'; }

# The main archive: the application, its help, and the uninstaller, which the installer
# never writes itself.
cp "$bin/Payroll.exe" "$bin/Uninstall.exe" "$work/main/"
printf 'Payroll 2.1 help\nStart Payroll from the Start menu.\n' | crlf > "$work/main/Help/Payroll.txt"
(cd "$work/main" && zip -qr "$kit/Payroll.zip" .)

# Data that a later installation must not replace, and report templates.
printf 'Id;Name\n1;Ada\n2;Grace\n' | crlf > "$work/data/employees.csv"
(cd "$work/data" && zip -qr "$kit/Data.zip" .)
printf 'Monthly report template\n' | crlf > "$work/reports/monthly.txt"
(cd "$work/reports" && zip -qr "$kit/Reports.zip" .)

printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Payroll]\n"Company"="Demo Ltd"\n' | crlf > "$kit/Payroll.reg"
printf 'Payroll 2.1\n\nInstalled by Workstation Setup.\n' | crlf > "$kit/ReadMe.txt"

crlf > "$kit/Setup.Cfg" <<'CFG'
[Settings]
AppName=Payroll
Version=2.1
InstallPath=Payroll
ZipName=Payroll.zip
RegFile=Payroll.reg
ReadMe=ReadMe.txt
DontReplace=Data.zip
DontReplace2=Reports.zip
[Icons]
Payroll.exe=Payroll
Help\Payroll.txt=Payroll Help
[UnRegistry]
RootKey=HKEY_CURRENT_USER
OpenKey=Software\Payroll
KeyValue=DataDir
CFG
