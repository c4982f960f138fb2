# SPDX-License-Identifier: MIT
# reproducible_tar(FOLDER OUTPUT ENTRIES...), for the scripts that write archives; every time in
# it is CREATED, in seconds since 1970.
find_program(TAR_EXECUTABLE NAMES tar REQUIRED)

# A tar of FOLDER's ENTRIES that only their names, contents and whether they are executable
# decide.
function(reproducible_tar folder output)
    execute_process(
        COMMAND "${TAR_EXECUTABLE}" --create --file "${output}" --format=ustar --sort=name
            --owner=0 --group=0 --numeric-owner "--mtime=@${CREATED}" --mode=u=rwX,go=rX
            --no-acls --no-xattrs --no-selinux -C "${folder}" ${ARGN}
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()
