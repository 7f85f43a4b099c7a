#!/bin/sh
# essai-plateforme.sh: runs tests/essai_plateforme.cpp's program (through a
# launcher, when given) with a pipe on its standard input that gets one line
# after 3 s (time enough for the program, under Wine too, to look first) and
# closes a second later, then compares its standard output byte for byte.
# (On Windows the program reads a pipe of its own making instead.)
#
# usage: essai-plateforme.sh OUT_FILE [LAUNCHER] PROGRAM
sortie=$1
shift
(sleep 3; echo x; sleep 1) | "$@" >"$sortie" || exit 1
printf 'ligne\n' | cmp - "$sortie" || { od -c "$sortie"; exit 1; }
