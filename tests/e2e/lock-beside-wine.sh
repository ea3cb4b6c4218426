#!/usr/bin/env bash
# A Linux run and a Windows run under Wine on one installation exclude each other: Wine takes
# LockFileEx's locks as the same POSIX locks. In both orders, one side holds the installation
# lock, and the other side's kalvoreth must say it waits, wait, and merge once the lock goes.
#   lock-beside-wine.sh LINUX_BUILD WINE KALVORETH_EXE HOLD_LOCK_EXE
# LINUX_BUILD is the Linux build folder (build/); without it the test is skipped (status 77).
# WINEPREFIX must name the Windows build's prefix.
set -u
linux=$1 wine=$2 kalvoreth_exe=$3 holder_exe=$4
if [ ! -x "$linux/kalvoreth" ] || [ ! -x "$linux/tests/hold-installation-lock" ]; then
  echo "no Linux build in $linux: skipped"
  exit 77
fi
work=$(mktemp -d) || exit 1
key='HKLM\Software\Quorvane\Vantra II'
cleanup() {
  exec 3>&- 2>/dev/null
  "$wine" reg delete "$key" /v PATH /f /reg:32 >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
"$linux/make-sample-installation" "$work/sim" >/dev/null || exit 1
# kalvoreth.exe finds the installation where the simulator's 32-bit installer leaves its path.
"$wine" reg add "$key" /v PATH /t REG_SZ /d "$(winepath -w "$work/sim")" /f /reg:32 >/dev/null 2>&1 || exit 1

fail() {
  echo "FAILED: $*"
  for file in "$work"/*.out "$work"/*.err; do echo "--- $file"; cat "$file"; done
  exit 1
}

# Waits up to 60 s until file $1 holds text $2.
wait_for() {
  for _ in $(seq 600); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# hold HOLDER...: starts the holder with its input on descriptor 3, and waits until it holds.
# Every other program is started without descriptor 3, so that closing it ends the holder.
hold() {
  rm -f "$work/fifo" && mkfifo "$work/fifo"
  "$@" <"$work/fifo" >"$work/holder.out" 2>"$work/holder.err" &
  holder=$!
  exec 3>"$work/fifo"
  wait_for "$work/holder.out" held || fail "the holder did not take the lock: $*"
}

# check NAME PID: the run NAME (process PID) says it waits and is still waiting; then the
# holder lets go and the run must merge.
check() {
  wait_for "$work/$1.err" "Waiting for another run on this installation to finish" || fail "$1 did not wait"
  sleep 1
  kill -0 "$2" 2>/dev/null || fail "$1 ended while the other side held the lock"
  exec 3>&-
  wait "$holder"
  wait "$2" || fail "$1 exited with $?"
  grep -q "Database merge successful!" "$work/$1.out" || fail "$1 did not merge"
  echo "$1 waited for the other side, then merged"
}

# A Linux holder; kalvoreth.exe under Wine waits.
hold "$linux/tests/hold-installation-lock" "$work/sim"
"$wine" "$kalvoreth_exe" "$(winepath -w "$work/sim/DEX/AIRPORT.DEX")" >"$work/windows.out" 2>"$work/windows.err" 3>&- &
check windows $!

# A holder under Wine; the Linux kalvoreth waits.
hold "$wine" "$holder_exe" "$(winepath -w "$work/sim")"
VANTRA2_DIR="$work/sim" "$linux/kalvoreth" "$work/sim/DEX/NAVAID.DEX" >"$work/linux.out" 2>"$work/linux.err" 3>&- &
check linux $!
