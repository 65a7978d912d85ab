#!/bin/bash
# Two programs in one working directory: the second says so and ends without
# touching a file; a lock left by a killed program does not block the next.
#
# usage: two-instances.sh VANDREL VANDREL_DB DATA_DIR
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 VANDREL VANDREL_DB DATA_DIR" >&2
    exit 2
fi
vandrel=$(realpath "$1")
vandrel_db=$(realpath "$2")
data_dir=$(realpath "$3")
with_display=$(realpath "$(dirname "$0")/../fixtures/with-display.sh")

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
for alias in data swsj slys xksj; do
    "$vandrel_db" import "$alias" "$data_dir/$alias.csv" >/dev/null || exit 1
done

cat >inner.sh <<'INNER'
set -u
vandrel=$1
pids=()
trap 'kill -9 "${pids[@]}" 2>/dev/null' EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in *.log; do
        echo "--- $log" >&2
        cat "$log" >&2
    done
    exit 1
}

# Waits up to 30 s for program $1, named $2 in messages, to show its main
# window or its box; prints "main WINDOW" or "box WINDOW". Windows are
# searched by process, so another program's window, or the killed one's not
# yet gone, is never taken for this one's; and a program still starting is
# told apart from one that ended or showed the box.
shown() {
    local window
    for _ in $(seq 60); do
        window=$(xdotool search --all --pid "$1" --name '^Vandrel V2\.381$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && { echo "main $window"; return 0; }
        window=$(xdotool search --all --pid "$1" --name '^注意！$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && { echo "box $window"; return 0; }
        kill -0 "$1" 2>/dev/null || fail "the $2 program ended without a window"
        sleep 0.5
    done
    fail "the $2 program showed no window within 30 s"
}

"$vandrel" >first.log 2>&1 &
first=$!
pids+=("$first")
read -r kind _ < <(shown "$first" first) || exit 1
[ "$kind" = main ] || fail "the first program showed a box"
before=$(ls -A | grep -v '\.log$' | xargs md5sum)

"$vandrel" >second.log 2>&1 &
second=$!
pids+=("$second")
read -r kind box < <(shown "$second" second) || exit 1
[ "$kind" = box ] || fail "the second program opened its main window"
xdotool key --window "$box" Return
for _ in $(seq 20); do
    kill -0 "$second" 2>/dev/null || break
    sleep 0.5
done
kill -0 "$second" 2>/dev/null && fail "the second program did not end"
wait "$second"
code=$?
[ "$code" -eq 1 ] || fail "the second program ended with $code"
[ "$(ls -A | grep -v '\.log$' | xargs md5sum)" = "$before" ] || fail "the second program touched files"

# The first one dies without cleaning up; its lock must not block the next.
kill -9 "$first"
wait "$first" 2>/dev/null
"$vandrel" >third.log 2>&1 &
third=$!
pids+=("$third")
read -r kind _ < <(shown "$third" third) || exit 1
[ "$kind" = main ] || fail "a stale lock blocked the next start"
echo "PASS: the second program refused with its message; a stale lock was taken over"
INNER

export QT_QPA_PLATFORM=xcb
# xdotool reads window names in the locale's encoding: under the C locale of a
# bare root shell, "注意！" can't be matched.
export LC_ALL=C.UTF-8
bash "$with_display" bash inner.sh "$vandrel"
