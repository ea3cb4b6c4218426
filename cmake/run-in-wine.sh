#!/bin/sh
# The emulator through which CMake and CTest run the Windows build's programs:
#   run-in-wine.sh WINE PROGRAM [ARGUMENT...]
# runs PROGRAM under WINE and passes its standard output and error on once it has ended, with
# its exit status.
#
# Wine's server and the system processes of its session outlive the program that starts them,
# and inherit its standard output and error. A caller that reads those through pipes, as CTest
# and the test listing do, would wait until the session ends, seconds after the program; with
# files in between, each run ends with its program.
set -u
wine=$1
shift
directory=$(mktemp -d) || exit 1
trap 'rm -rf "$directory"' EXIT
"$wine" "$@" >"$directory/output" 2>"$directory/errors"
status=$?
cat "$directory/output"
cat "$directory/errors" >&2
exit "$status"
