#!/usr/bin/env bash
# Makes the README's pictures with the program itself: the scripted front end types
# 1 + z^-1 (A0 = 1, A1 = 1, B0 = 1), opens the help, plots, and each screen it showed
# is saved as a PNG here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/EGAVGA.BGI" "$work/"
(cd "$work" && "$build/filtresp-script" --keys "1 Down 1 Tab 1 F1 Enter F10 Enter Enter" --dump-dir d --text-pictures)
cp "$work/d/0006.text.png" "$here/form.png"
cp "$work/d/0007.text.png" "$here/help.png"
cp "$work/d/0009.png" "$here/magnitude.png"
cp "$work/d/0010.png" "$here/phase.png"
# The magnitude plot's printout as the viewer draws it on US Letter paper, 100 dpi.
(cd "$work" && rm -f prn.pcl && "$build/filtresp-script" --keys "1 Down 1 Tab 1 F10 F1 Enter" --dump-dir p >/dev/null &&
    mkdir pages && "$build/filtresp-printout" --png pages prn.pcl)
cp "$work/pages/printout-1.png" "$here/printout.png"
# One example as the classic magnitude screen shows it and as the analysis draws it
# (gnuplot, through --plots): the gain in dB and the poles and zeros.
(cd "$work" && "$build/filtresp-script" --coefficients "$here/../examples/elliptic.txt" --out elliptic --plots --quiet)
cp "$work/elliptic/magnitude.png" "$here/elliptic-magnitude.png"
cp "$work/elliptic/plot-magnitude-db.png" "$here/elliptic-magnitude-db.png"
cp "$work/elliptic/plot-pole-zero.png" "$here/elliptic-pole-zero.png"
