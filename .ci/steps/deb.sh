#!/usr/bin/env bash
# CI step: the Debian package. Builds it (workflow "deb"), lists its control
# fields and files, then checks it with tests/verifier-deb: the fields and
# the files, lintian, apt-get install from the file and purge in a
# throw-away root (overlays in a mount namespace; on this throw-away machine
# itself where none can be made), and, installed, xboard under Xvfb with a
# home of its own listing the engine and playing it by name.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --workflow --preset deb
paquet=$(ls build/deb/orvanelle_*.deb)
dpkg-deb --info "$paquet"
dpkg-deb --contents "$paquet"
python3 tests/verifier-deb --sur-la-machine "$paquet" build/deb/verification
