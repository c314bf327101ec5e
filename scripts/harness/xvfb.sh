#!/usr/bin/env bash
# The virtual X server of the tests, the benchmarks and the screenshot tool:
# Xvfb on a display number it picks itself, written with a newline to the
# descriptor FD, at WIDTHxHEIGHT and 24 bits, reachable only by its local
# socket, kept as it is when the last client goes. The script becomes the
# server (exec), so that its caller's process id is the server's.
#
# Usage: xvfb.sh FD WIDTHxHEIGHT [XVFB_OPTION...]
fd=${1:?usage: xvfb.sh FD WIDTHxHEIGHT [XVFB_OPTION...]}
size=${2:?usage: xvfb.sh FD WIDTHxHEIGHT [XVFB_OPTION...]}
shift 2
exec Xvfb -displayfd "$fd" -screen 0 "${size}x24" -nolisten tcp -noreset "$@"
