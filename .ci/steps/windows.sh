#!/usr/bin/env bash
# CI step: the Windows build. Cross-compiles orvanelle.exe and its tools with
# mingw-w64 and makes the release zip (workflow "windows"), checks that the
# executable needs no DLL but Windows' own, checks the zip's files and line
# ends (tests/windows/verifier-zip), then runs its suite under Wine
# (workflow "test-windows": the binary-driving tests, the perft suite and the
# bench signature against the .exe files).
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --workflow --preset windows

# Only system DLLs: the C++ runtime and winpthread are linked in.
dlls=$(x86_64-w64-mingw32-objdump -p build/windows/orvanelle.exe | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
echo "orvanelle.exe imports: $(echo $dlls)"
for d in $dlls; do
  case "$d" in
    kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|ws2_32.dll|ntdll.dll) ;;
    *) echo "FAIL: orvanelle.exe needs $d beside it"; exit 1 ;;
  esac
done
# The zip: its three files, README.txt written for Windows users and the
# manual page as text, both with Windows line ends.
zip=$(ls build/windows/orvanelle-*-windows-x86_64.zip)
unzip -l "$zip"
version=$(sed -n 's/.*NOM_VERSION = "Orvanelle \([0-9.]*\)";.*/\1/p' src/orvanelle.hpp)
python3 tests/windows/verifier-zip "$zip" "$version"

cmake --workflow --preset test-windows
