# SPDX-License-Identifier: MIT
# Reads a package's entries, "MODE OWNER PATH" a line (MODE as ls shows it), and prints each that
# claims what is not the package's own: an entry outside TOP; a folder not of mode 755 or a path
# not of OWNER; a folder other than the shared FOLDERS and those of one of the package's own
# NAMES directly inside one of them; a file neither one of the shared FILES nor inside a folder of
# its own name. FOLDERS, FILES and NAMES are separated by spaces; FOLDERS and FILES are relative
# to TOP ("." for TOP itself).
# usage: awk -v top=./usr -v owner=0/0 -v folders=". bin share" -v files=bin/temp \
#            -v names=temp-template -f package_layout.awk
BEGIN {
    split(folders, list)
    for (i in list) shared_folder[list[i]] = 1
    split(files, list)
    for (i in list) shared_file[list[i]] = 1
    split(names, list)
    for (i in list) own_name[list[i]] = 1
}
{
    path = $3
    sub(/\/$/, "", path)
    if (path == "." || path == top) path = "."
    else if (index(path, top "/") == 1) path = substr(path, length(top) + 2)
    else { print "outside " top ": " $3; next }
    folder = $1 ~ /^d/
    if (folder && $1 != "drwxr-xr-x") print path " is mode " $1 ", not drwxr-xr-x"
    if ($2 != owner) print path " belongs to " $2 ", not " owner
    if (folder && path in shared_folder) next
    if (!folder && path in shared_file) next
    # Within a folder of its own name, inside a shared one.
    own = path
    while (own != "" && !(basename(own) in own_name)) sub(/\/?[^\/]*$/, "", own)
    parent = own
    sub(/\/?[^\/]*$/, "", parent)
    if (parent == "") parent = "."
    if (own == "" || !(parent in shared_folder) || own == path && !folder)
        print path ": " (folder ? "a folder" : "a file") " outside the package's own and the shared ones"
}

function basename(path) {
    sub(/.*\//, "", path)
    return path
}
