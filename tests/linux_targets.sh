#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints columns of the table of Linux targets, cmake/linux-targets.txt, for the checks and CI
# that read it: one line per row, the columns named, in that order.
# usage: linux_targets.sh COLUMN...
exec awk -v wanted="$*" '
    /^#/ || NF == 0 { next }
    !header {
        for (i = 1; i <= NF; i++) index_of[$i] = i
        n = split(wanted, names, " ")
        for (i = 1; i <= n; i++)
            if (!(names[i] in index_of)) { print "linux_targets.sh: no column " names[i] > "/dev/stderr"; exit 1 }
        header = 1
        next
    }
    {
        line = $index_of[names[1]]
        for (i = 2; i <= n; i++) line = line " " $index_of[names[i]]
        print line
    }' "$(dirname "$0")/../cmake/linux-targets.txt"
