// SPDX-License-Identifier: MIT
#pragma once

// Starts a program with a chosen command line, environment, standard streams, signal
// dispositions and resource limits, under a time limit, and reports what it wrote and how it
// ended. Black-box tests need nothing else.
//
// A start that the system refuses for now (the program never ran) is tried again, a few times
// with a pause between, and counted; only one refused every time throws StartRefused. What a
// program does once started is never tried again.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace spawn {

// What the child finds on its standard input.
enum class Input {
    null_device, // /dev/null
    zero_device, // /dev/zero: endless data
    closed,      // descriptor 0 not open
    data,        // a pipe holding Options::input_data, then end-of-file
    held_open,   // a pipe that never delivers data nor end-of-file while the child runs
};

// Where the child's standard output or standard error goes.
enum class Output {
    pipe,           // captured into Result
    file,           // a fresh regular file at Options::stdout_path, read back into Result
    read_only_file, // the file at Options::stdout_path (made if missing), open for reading only
    null_device,    // /dev/null
    full_device,    // /dev/full: every write fails with ENOSPC
    closed,         // descriptor not open
    broken_pipe,    // a pipe whose read end is already closed
    // Windows only:
    null_handle,         // the handle NULL
    invalid_handle,      // INVALID_HANDLE_VALUE
    disconnected_server, // a named pipe's client end, whose server has disconnected it
    // for standard output, on POSIX too: a non-blocking pipe whose buffer is already full, so
    // that every write takes nothing and reports no error (Windows) or fails with EAGAIN.
    full_nonblocking_pipe,
};

struct Options {
    std::vector<std::string> argv;               // argv[0] included, and may differ from the path
    std::optional<std::vector<std::string>> env; // "NAME=value" entries; nullopt inherits ours
    Input input = Input::null_device;
    std::string input_data;
    Output output = Output::pipe;
    std::string stdout_path; // for Output::file
    Output error = Output::pipe;
    // Signals that the child starts with ignored; every other one starts at its default action.
    std::vector<int> ignored_signals;
    // The child's soft limits on its stack (RLIMIT_STACK) and on the size of the files it
    // writes (RLIMIT_FSIZE), in bytes; unset leaves ours.
    std::optional<std::uint64_t> stack_limit;
    std::optional<std::uint64_t> file_size_limit;
    // Linux only: a seccomp filter answers every write(2) to the child's descriptor 1 with 0,
    // as a sandbox that fakes writes does; nothing is written.
    bool stdout_writes_answered_zero = false;
    // POSIX only: a command that starts the program, such as a tracer with its options; the
    // program's path (which becomes its argv[0]) and arguments follow its words.
    std::vector<std::string> wrapper;
    std::chrono::milliseconds time_limit{10000};
    // A fault, for the helper's own cases: the first refused_starts tries to start the program
    // are refused with refused_start_error (an errno; on Windows, a system error code) without
    // the system being asked, as if it had refused them.
    int refused_starts = 0;
    int refused_start_error = 0;
};

struct Result {
    std::string out;        // bytes on standard output (Output::pipe or Output::file)
    std::string err;        // bytes on standard error (Output::pipe)
    bool timed_out = false; // killed at the time limit
    std::optional<int> exit_status;
    std::optional<int> signal; // the signal that ended it, where it did not exit
    int refused_starts = 0;    // tries to start it that the system refused before one went through
};

// The system refused to start the program every time it was tried, with an error known to
// pass (fork's EAGAIN; CreateProcess's ERROR_INTERNAL_ERROR or ERROR_NOT_ENOUGH_MEMORY under
// wine): it never ran, so nothing of the program was under test.
class StartRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A started child. Starting many before finishing any runs them at the same time.
class Child {
  public:
    Child(const std::string& path, const Options& options);
    Child(Child&&) noexcept;
    Child& operator=(Child&&) noexcept;
    ~Child(); // kills and reaps a child that was never finished

    // Collects output until the child ends or the time limit passes, and reaps it.
    Result finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

inline Result run(const std::string& path, const Options& options) {
    return Child(path, options).finish();
}

} // namespace spawn
