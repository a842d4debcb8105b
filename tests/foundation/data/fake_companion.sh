#!/bin/sh
# Stand-in for a companion program. It records its arguments in $ZQ_FAKE_LOG, then by
# $ZQ_FAKE_MODE: "fail" exits with an error at once, "quit" ends cleanly at once, anything else
# holds the lock file $ZQ_FAKE_LOCK (ending at once when another instance holds it) until the
# file $ZQ_FAKE_STOP appears.
for a in "$@"; do printf '[%s]' "$a" >>"$ZQ_FAKE_LOG"; done
echo >>"$ZQ_FAKE_LOG"
case "$ZQ_FAKE_MODE" in
  fail) exit 3 ;;
  quit) exit 0 ;;
esac
exec 9>>"$ZQ_FAKE_LOCK"
flock -n 9 || exit 0
i=0
while [ ! -e "$ZQ_FAKE_STOP" ] && [ $i -lt 1200 ]; do
  sleep 0.05
  i=$((i + 1))
done
