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
    exit 1
}

# Waits up to 20 s for a window whose name matches $1.
wait_for_window() {
    for _ in $(seq 40); do
        found=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.5
    done
    return 1
}

"$vandrel" >first.log 2>&1 &
first=$!
pids+=("$first")
wait_for_window '^Vandrel V2\.381$' >/dev/null || fail "the first program showed no window"
before=$(ls -A | grep -v '\.log$' | xargs md5sum)

"$vandrel" >second.log 2>&1 &
second=$!
pids+=("$second")
box=$(wait_for_window '^注意！$') || fail "the second program said nothing"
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
wait_for_window '^Vandrel V2\.381$' >/dev/null || fail "a stale lock blocked the next start"
echo "PASS: the second program refused with its message; a stale lock was taken over"
INNER

export QT_QPA_PLATFORM=xcb
# xdotool reads window names in the locale's encoding: under the C locale of a
# bare root shell, "注意！" can't be matched.
export LC_ALL=C.UTF-8
# A range of display numbers of its own: two tests that start xvfb-run -a at
# the same moment can otherwise both take the first free one.
xvfb-run -a -n 121 -s "-screen 0 1024x768x24" bash inner.sh "$vandrel"
