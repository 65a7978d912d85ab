#!/bin/bash
# Smoke test of the real program: builds the sample catalogues in a fresh working
# directory, starts the program on a virtual X display, photographs the screen and
# quits through 文件 > 退出 like a user, expecting exit code 0.
#
# usage: smoke.sh VANDREL VANDREL_DB DATA_DIR ARTIFACT_DIR
set -u

if [ $# -ne 4 ]; then
    echo "usage: $0 VANDREL VANDREL_DB DATA_DIR ARTIFACT_DIR" >&2
    exit 2
fi
vandrel=$(realpath "$1")
vandrel_db=$(realpath "$2")
data_dir=$(realpath "$3")
mkdir -p "$4" || exit 1
artifacts=$(realpath "$4")
with_display=$(realpath "$(dirname "$0")/../fixtures/with-display.sh")

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

for alias in data swsj slys xksj; do
    if ! "$vandrel_db" import "$alias" "$data_dir/$alias.csv" >import.log 2>&1; then
        echo "FAIL: import of $alias" >&2
        cat import.log >&2
        exit 1
    fi
done

# Runs on a virtual display of its own.
cat >inner.sh <<'INNER'
set -u
vandrel=$1
artifacts=$2

"$vandrel" >vandrel.log 2>&1 &
pid=$!
# Whatever happens below, the program does not outlive the test.
trap 'kill -9 "$pid" 2>/dev/null' EXIT

fail() {
    echo "FAIL: $*" >&2
    cat vandrel.log >&2
    exit 1
}

# Up to 20 s for the main window to show its caption.
window=""
for _ in $(seq 40); do
    window=$(xdotool search --name '^Vandrel V2\.381$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.5
done
[ -n "$window" ] || fail "no window named \"Vandrel V2.381\" within 20 s"

# Give the first paint a moment before the photograph.
sleep 1
import -window root "$artifacts/smoke.png" || fail "screenshot"

# 文件 is the first menu at the left end of the menu bar, at the window's top;
# 退出 is its last item, so Up from a freshly opened menu lands on it.
xdotool mousemove --window "$window" 16 10 click 1 || fail "click on 文件"
sleep 0.5
xdotool key Up Return || fail "choosing 退出"

# Up to 10 s to end.
for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after 退出"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
echo "PASS: window shown, screenshot $artifacts/smoke.png, exit code 0"
INNER

# The real display server, not the offscreen platform of the widget tests.
export QT_QPA_PLATFORM=xcb
bash "$with_display" bash inner.sh "$vandrel" "$artifacts"
