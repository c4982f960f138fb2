// SPDX-License-Identifier: MIT
#pragma once

namespace fixed_output {

// Flushes standard output and tells whether the text got out. On failure it writes one line,
// "<program_name>: write error: <reason>", to standard error. Returns the exit status for main:
// 0 on success, 1 on failure. The name is passed in rather than taken from argv[0], which the
// caller controls and may leave empty.
int finish(const char* program_name);

#ifdef _WIN32
// The reason for a failed write, as an errno value, from the system's error (GetLastError).
// Declared here for its unit test.
int windows_write_error_reason(unsigned long system_error);
#endif

} // namespace fixed_output
