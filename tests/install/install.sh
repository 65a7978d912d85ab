#!/bin/bash
# Installs the build into a temporary prefix and runs the installed program on a
# virtual display with an empty HOME: the user's data folder is made and filled
# with the shipped catalogues, a second start keeps what the first one changed,
# and a DIR argument or a current directory holding data.edb come first.
#
# usage: install.sh BUILD_DIR
set -u

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$(realpath "$1")
with_display=$(realpath "$(dirname "$0")/../fixtures/with-display.sh")
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"

expected=(
    bin/vandrel bin/vandrel-db
    share/applications/org.vandrel.Vandrel.desktop
    share/metainfo/org.vandrel.Vandrel.metainfo.xml
    share/man/man1/vandrel.1.gz share/man/man1/vandrel-db.1.gz
    share/doc/vandrel/copyright share/doc/vandrel/changelog.gz
    share/lintian/overrides/vandrel
    share/vandrel/catalogues/data.edb share/vandrel/catalogues/swsj.edb
    share/vandrel/catalogues/slys.edb share/vandrel/catalogues/xksj.edb
    share/vandrel/catalogues/slxt.ini share/vandrel/help/index.html
)
for size in 16 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/org.vandrel.Vandrel.png")
done
for file in "${expected[@]}"; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ "$(cd "$prefix" && find . -type f | wc -l)" -eq "${#expected[@]}" ] ||
    fail "installed files other than the expected ones: $(cd "$prefix" && find . -type f)"

desktop-file-validate "$prefix/share/applications/org.vandrel.Vandrel.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/org.vandrel.Vandrel.metainfo.xml" ||
    fail "appstreamcli validate"
"$prefix/bin/vandrel" --version | grep -q '^vandrel (Vandrel) 2\.381$' || fail "vandrel --version"
"$prefix/bin/vandrel-db" --version | grep -q '^vandrel-db (Vandrel) 2\.381$' ||
    fail "vandrel-db --version"
"$prefix/bin/vandrel" --help | grep -q '^Usage: vandrel \[DIR\]' || fail "vandrel --help"

# Starts the installed program in folder $1 with the arguments after it, waits
# for its window, checks that no message box came up with it, and quits
# through 文件 > 退出.
cat >"$work/start.sh" <<'INNER'
set -u
cd "$1" || exit 1
shift
"$VANDREL" "$@" >"$LOG" 2>&1 &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null' EXIT
window=""
for _ in $(seq 40); do
    window=$(xdotool search --name '^Vandrel V2\.381$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window showed"; exit 1; }
    sleep 0.5
done
[ -n "$window" ] || { echo "no main window within 20 s"; exit 1; }
sleep 1
# A catalogue that failed to open would have said so in a box of its own.
boxes=$(xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do
    name=$(xdotool getwindowname "$w" 2>/dev/null)
    [ "$name" != "Vandrel V2.381" ] && [ -n "$name" ] && echo "$name"
done)
[ -z "$boxes" ] || { echo "message boxes at start: $boxes"; exit 1; }
xdotool mousemove --window "$window" 16 10 click 1 && sleep 0.5 && xdotool key Up Return
for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
done
kill -0 "$pid" 2>/dev/null && { echo "did not end after 退出"; exit 1; }
wait "$pid"
INNER

home=$work/home
mkdir -p "$home" "$work/elsewhere"
# Each start on a virtual display of its own.
start() {
    # C.UTF-8: xdotool reads window names in the locale's encoding, and a
    # Chinese box title can't be read under the C locale of a bare shell.
    env -u XDG_DATA_HOME HOME="$home" VANDREL="$prefix/bin/vandrel" LOG="$work/vandrel.log" \
        LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb bash "$with_display" bash "$work/start.sh" "$@" ||
        { cat "$work/vandrel.log" >&2; fail "start in $1 ${*:2}"; }
}
data=$home/.local/share/vandrel
shipped=$prefix/share/vandrel/catalogues

# First start, from a folder without catalogues: the data folder is made and filled.
start "$work/elsewhere"
for file in data.edb swsj.edb slys.edb xksj.edb slxt.ini; do
    cmp -s "$data/$file" "$shipped/$file" || fail "$file not brought into $data"
done
[ -f "$data/wdsj.edb" ] || fail "no personal catalogue made in $data"
[ -z "$(ls "$work/elsewhere")" ] || fail "files left in the starting folder"

# A catalogue changed there survives the next start; a missing file comes back.
printf '食物,相克食物,相关内容\n梨,蟹,自己的条目\n' >"$work/own.csv"
(cd "$data" && "$prefix/bin/vandrel-db" import xksj "$work/own.csv" --replace >/dev/null) ||
    fail "changing xksj.edb"
changed=$(md5sum <"$data/xksj.edb")
personal=$(md5sum <"$data/wdsj.edb")
rm "$data/slxt.ini"
start "$work/elsewhere"
[ "$(md5sum <"$data/xksj.edb")" = "$changed" ] || fail "the changed xksj.edb was replaced"
[ "$(md5sum <"$data/wdsj.edb")" = "$personal" ] || fail "the personal catalogue was replaced"
cmp -s "$data/slxt.ini" "$shipped/slxt.ini" || fail "the missing slxt.ini was not brought back"

# A current directory holding data.edb comes before the data folder ...
mkdir -p "$work/here"
cp "$shipped/data.edb" "$work/here/"
start "$work/here"
[ -f "$work/here/wdsj.edb" ] || fail "the current directory with data.edb was not used"
[ ! -e "$work/here/swsj.edb" ] || fail "shipped catalogues copied into the current directory"

# ... and a DIR argument before both.
mkdir -p "$work/given"
cp "$shipped/data.edb" "$work/given/"
start "$work/here" "$work/given"
[ -f "$work/given/wdsj.edb" ] || fail "DIR was not used"
[ "$(md5sum <"$data/wdsj.edb")" = "$personal" ] || fail "the data folder was touched"

echo "PASS: installed, validated, data folder filled and kept, DIR and current directory first"
