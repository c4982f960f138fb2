#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The .debs' Depends as docs/packaging.md states them: the dynamic package's, the packages
# named in its sentence "Its Depends ... for the `dynamic` preset (`A`, `B`)", exactly, as
# dpkg-deb reads them from the package; the static package's, none.
# usage: check_documented_depends.sh DOCUMENT DYNAMIC-DEB STATIC-DEB
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: check_documented_depends.sh DOCUMENT DYNAMIC-DEB STATIC-DEB" >&2; exit 2; }
document=$1 dynamic=$2 static=$3
names() { tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep . | LC_ALL=C sort -u | tr '\n' ' '; }
stated=$(tr '\n' ' ' <"$document" | grep -o 'Its Depends [^(]*`dynamic` preset ([^)]*)' |
    sed 's/.*preset (//; s/)$//' | grep -o '`[^`]*`' | tr -d '`' | tr '\n' ',' | names)
[ -n "$stated" ] || { echo "$document states no Depends of the dynamic .deb" >&2; exit 1; }
actual=$(dpkg-deb --field "$dynamic" Depends | names)
[ "$stated" = "$actual" ] ||
    { echo "$document states the dynamic .deb's Depends as: $stated; $(basename "$dynamic") has: $actual" >&2; exit 1; }
[ -z "$(dpkg-deb --field "$static" Depends)" ] ||
    { echo "$(basename "$static") has Depends, which $document says it has not: $(dpkg-deb --field "$static" Depends)" >&2; exit 1; }
echo "Depends as $document states them: $(basename "$dynamic"): $actual; $(basename "$static"): none"
