#!/usr/bin/env bash
# Builds the installer and runs it in this terminal on a freshly made sample
# program file in a scratch folder, beside a sample printer overlay
# (QXPRINT.OVR) to try the driver extraction on. The help file comes with
# the build. The sample files' paths are printed before and after the run
# (the installer's screen hides the first), the second time with the command
# that runs the installer once more on them; the installer's exit status is
# this script's.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target qxinstal qxsample help_file
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qxinstal-try-XXXXXX")
build/qxsample program "$scratch/QX.EXE"
build/qxsample overlay "$scratch/QXPRINT.OVR"
echo "Sample program file: $scratch/QX.EXE"
echo "Sample printer overlay: $scratch/QXPRINT.OVR"
cd "$scratch"
status=0
"$OLDPWD/build/qxinstal" QX.EXE "$@" || status=$?
echo "Sample program file: $scratch/QX.EXE"
echo "Sample printer overlay: $scratch/QXPRINT.OVR"
echo "To run it once more on the same file:"
echo "  (cd $(printf '%q' "$scratch") && $(printf '%q' "$OLDPWD/build/qxinstal") QX.EXE)"
exit "$status"
