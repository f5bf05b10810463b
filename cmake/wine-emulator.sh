#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest and for GoogleTest's test
# discovery (the cross build's CROSSCOMPILING_EMULATOR).
#
# The Wine prefix is $WINEPREFIX when it is set (scripts/test-windows.sh sets
# a fresh one in a temporary directory), else one per user under the
# temporary directory. Wine's own diagnostics are off, and it is kept from
# offering to install Mono and Gecko, which console programs do not need.
# The program's text-mode "\r\n" line ends become "\n", so that the output
# reads as it does on the build machine; the exit status is the program's.
# The program reads no input.
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/orv-wine-$(id -u)}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine="$(command -v wine64 || command -v wine)" || {
  echo "wine-emulator: Wine is not installed (bash scripts/setup-windows.sh)" >&2
  exit 127
}
# A new prefix is made once, by one process, before any program runs in it.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    [ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&-
  ) 9>"$WINEPREFIX/.orv-init.lock"
fi
# The output goes through files, not pipes: Wine's background services,
# started by the first program of a session, inherit its standard handles
# and keep a pipe open long after the program ended.
out="$(mktemp)" err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
# A program that Wine could not start at all (a failure without a word,
# seen now and then under load as the Wine server comes and goes) is
# started once more; a test program always says something.
for attempt in 1 2; do
  "$wine" "$@" </dev/null >"$out" 2>"$err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ]; then break; fi
  sleep 1
done
tr -d '\r' <"$out"
tr -d '\r' <"$err" >&2
exit $status
