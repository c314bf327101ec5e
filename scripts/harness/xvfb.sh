#!/usr/bin/env bash
# The virtual X server of the tests, the benchmarks and the screenshot tool:
# Xvfb on a display number it picks itself, at WIDTHxHEIGHT and 24 bits,
# reachable only by its local socket, kept as it is when the last client goes.
#
# With a descriptor FD, the number is written with a newline to FD and the
# script becomes the server (exec), so that its caller's process id is the
# server's (the C++ programs, testsupport/xvfb.h). With "-", the server runs
# as the script's child, and the script prints the display's name (":N") on
# its standard output once the server is up, or says on standard error why
# not and ends with 1; it lasts as long as the server (the shell scripts and
# the Python harness, which end it with its process group).
#
# Usage: xvfb.sh FD|- WIDTHxHEIGHT [XVFB_OPTION...]
fd=${1:?usage: xvfb.sh FD|- WIDTHxHEIGHT [XVFB_OPTION...]}
size=${2:?usage: xvfb.sh FD|- WIDTHxHEIGHT [XVFB_OPTION...]}
shift 2
if [ "$fd" != - ]; then
    exec Xvfb -displayfd "$fd" -screen 0 "${size}x24" -nolisten tcp -noreset "$@"
fi

# The number comes through a named pipe of a folder of its own, removed once
# both ends are open. The server dies with the script, however it ends.
pipe=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-xvfb.XXXXXX") || exit 1
mkfifo "$pipe/display" || exit 1
setpriv --pdeathsig KILL "$0" 3 "$size" "$@" 3>"$pipe/display" >&2 &
server=$!
trap 'kill -TERM "$server" 2>/dev/null; wait "$server"; exit 143' TERM
trap 'kill -TERM "$server" 2>/dev/null; wait "$server"; exit 130' INT
exec 4<"$pipe/display"
rm -rf "$pipe"
number=
read -r -t 30 number <&4
exec 4<&-
if [ -z "$number" ]; then
    kill -TERM "$server" 2>/dev/null
    wait "$server"
    echo "Xvfb ended or gave no display number within 30 s" >&2
    exit 1
fi
echo ":$number"
exec >&-
wait "$server"
