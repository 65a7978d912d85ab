#!/bin/bash
# Builds the Debian package with CPack and checks it: the files an install puts
# in a prefix, under /usr, and nothing else; dependencies computed from the
# programs' libraries; the maintainer set at configure time; and lintian finds
# nothing wrong with it.
#
# usage: package.sh BUILD_DIR
set -u

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$(realpath "$1")
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
package=$(ls "$work"/out/vandrel_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || fail "no vandrel_*.deb made"

# What an install into a prefix gives, as the package must hold it under /usr.
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install"
(cd "$work/prefix" && find . -type f | sed 's|^\./|./usr/|' | sort) >"$work/wanted"
dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $NF }' | sort >"$work/packed"
diff -u "$work/wanted" "$work/packed" || fail "the package's files differ from an install's"

# Nothing of the build tree: no absolute build paths inside the shipped texts.
dpkg-deb -x "$package" "$work/root"
if grep -rlF "$build" "$work/root/usr/share" 2>/dev/null; then
    fail "build paths in the package's files"
fi

depends=$(dpkg-deb -f "$package" Depends)
for library in libqt6widgets6 libqt6core6 libsqlite3-0 libc6; do
    echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$package" Package)" = vandrel ] || fail "package name"
[ "$(dpkg-deb -f "$package" Version)" = 2.381 ] || fail "package version"
maintainer=$(sed -n 's/^VANDREL_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
[ "$(dpkg-deb -f "$package" Maintainer)" = "$maintainer" ] ||
    fail "Maintainer is not the configured $maintainer: $(dpkg-deb -f "$package" Maintainer)"
changelog=$work/root/usr/share/doc/vandrel/changelog.gz
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = 2.381 ] ||
    fail "the changelog's latest entry is not the package's version"

# No errors and no warnings. Of lintian's notes only these few are accepted:
# they are about how the compiler and linker were called, the build's flags,
# not about what the package holds. Any other note fails, and so does an
# override the package ships that no longer matches (unused-override).
accepted='binary-has-unneeded-section|hardening-no-bindnow|hardening-no-fortify-functions'
lintian --display-info --fail-on error,warning "$package" >"$work/lintian" 2>&1 ||
    { cat "$work/lintian" >&2; fail "lintian"; }
notes=$(grep '^I: ' "$work/lintian" | grep -Ev "^I: vandrel: ($accepted) ")
[ -z "$notes" ] || fail "lintian notes beyond the accepted ones: $notes"
echo "PASS: $(basename "$package"): $(wc -l <"$work/packed") files; Depends: $depends"
