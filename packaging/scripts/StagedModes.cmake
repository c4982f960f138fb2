# SPDX-License-Identifier: MIT
# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on its staging tree before it is packed: the folders
# that cpack makes there itself take the umask of whoever runs it. Every folder and program is
# 0755 and every other file 0644 in every package.
execute_process(COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
