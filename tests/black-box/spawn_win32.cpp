// SPDX-License-Identifier: MIT
// Win32 backend of the spawn helper: CreateProcess with inherited standard handles. Windows has
// no closed descriptors, /dev/zero, signals or resource limits, so those choices are refused
// here; what it has instead is a standard handle that is NULL or INVALID_HANDLE_VALUE. The full
// device is the one that wine maps from its Z: drive.

#include "spawn.hpp"
#include "spawn_retry.hpp"

#include <atomic>
#include <stdexcept>

#include <windows.h>

namespace spawn {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": Windows error " + std::to_string(GetLastError()));
}

void close_handle(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    handle = nullptr;
}

HANDLE open_file(const char* path, DWORD access, DWORD disposition) {
    HANDLE handle = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail(path);
    }
    return handle;
}

// Both ends start uninheritable; only the child's end is made inheritable, just for the one
// CreateProcess call, so that no child holds another child's pipe open.
void make_pipe(HANDLE& read_end, HANDLE& write_end) {
    if (!CreatePipe(&read_end, &write_end, nullptr, 0)) {
        fail("CreatePipe");
    }
}

// Quotes one argument so that the C runtime's parser gives it back unchanged.
std::string quote(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        return argument;
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

std::string command_line(const std::vector<std::string>& argv) {
    std::string line;
    for (const auto& argument : argv) {
        line += (line.empty() ? "" : " ") + quote(argument);
    }
    return line;
}

void read_to_end(HANDLE pipe, std::string& sink) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        sink.append(buffer, n);
    }
}

// Drains one pipe on a thread of its own, so that a child that fills one pipe while we wait on
// the other cannot stall. A Win32 thread, not std::thread: the programs' compilers use the
// win32 thread model, which has no std::thread, and the suite is built with them.
class PipeReader {
  public:
    PipeReader(HANDLE pipe, std::string& sink) : pipe_(pipe), sink_(sink) {
        if (pipe_ != nullptr) {
            thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
            if (thread_ == nullptr) {
                fail("CreateThread");
            }
        }
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    ~PipeReader() {
        join();
    }

    void join() {
        if (thread_ != nullptr) {
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
            thread_ = nullptr;
        }
    }

  private:
    static DWORD WINAPI run(void* self) {
        auto& reader = *static_cast<PipeReader*>(self);
        read_to_end(reader.pipe_, reader.sink_);
        return 0;
    }

    HANDLE pipe_;
    std::string& sink_;
    HANDLE thread_ = nullptr;
};

} // namespace

struct Child::State {
    HANDLE process = nullptr;
    HANDLE out_read = nullptr;
    HANDLE err_read = nullptr;
    HANDLE held_stdin = nullptr;
    // The other end of a named pipe that standard output is: the unread end of a full pipe, or
    // the server end of a disconnected one.
    HANDLE held_output = nullptr;
    int refused_starts = 0;
    Output output = Output::pipe;
    std::string stdout_path;
    std::chrono::steady_clock::time_point deadline;
};

namespace {

// The client end of a named pipe whose server has disconnected it: every write fails with
// ERROR_PIPE_NOT_CONNECTED. The server end stays open, in server, until the child has ended.
HANDLE disconnected_client(HANDLE& server) {
    static std::atomic<int> count{0};
    const std::string name = "\\\\.\\pipe\\spawn-disconnected-" +
                             std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
    server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                              4096, 4096, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE) {
        server = nullptr;
        fail("CreateNamedPipe");
    }
    HANDLE client = open_file(name.c_str(), GENERIC_WRITE, OPEN_EXISTING);
    if (!DisconnectNamedPipe(server)) {
        CloseHandle(client);
        fail("DisconnectNamedPipe");
    }
    return client;
}

// A pipe in non-blocking mode, filled until a write takes nothing: a write to the returned end
// then succeeds having written nothing, as long as held_end stays open and unread.
HANDLE full_nonblocking_pipe(HANDLE& held_end) {
    static std::atomic<int> count{0};
    const std::string name = "\\\\.\\pipe\\spawn-full-" + std::to_string(GetCurrentProcessId()) +
                             "-" + std::to_string(++count);
    HANDLE handle = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                     PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 64, 64, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail("CreateNamedPipe");
    }
    held_end = CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held_end == INVALID_HANDLE_VALUE) {
        close_handle(handle);
        fail(name);
    }
    // Byte by byte: wine's pipe takes nothing of a larger write that does not fit whole.
    for (int filled = 0;; ++filled) {
        DWORD written = 0;
        if (!WriteFile(handle, "x", 1, &written, nullptr) || filled > 65536) {
            close_handle(handle);
            close_handle(held_end);
            fail("filling a non-blocking pipe");
        }
        if (written == 0) {
            return handle;
        }
    }
}

HANDLE open_output(Output kind, const std::string& path, HANDLE& our_end, HANDLE& held_end) {
    HANDLE handle = nullptr;
    switch (kind) {
    case Output::pipe:
        make_pipe(our_end, handle);
        return handle;
    case Output::file:
        return open_file(path.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    case Output::read_only_file:
        return open_file(path.c_str(), GENERIC_READ, OPEN_ALWAYS);
    case Output::null_handle:
        return nullptr;
    case Output::invalid_handle:
        return INVALID_HANDLE_VALUE;
    case Output::disconnected_server:
        return disconnected_client(held_end);
    case Output::null_device:
        return open_file("NUL", GENERIC_WRITE, OPEN_EXISTING);
    case Output::full_device:
        return open_file("Z:\\dev\\full", GENERIC_WRITE, OPEN_EXISTING);
    case Output::broken_pipe: {
        HANDLE read_end = nullptr;
        make_pipe(read_end, handle);
        close_handle(read_end);
        return handle;
    }
    case Output::full_nonblocking_pipe:
        return full_nonblocking_pipe(held_end);
    case Output::closed:
        break;
    }
    throw std::invalid_argument("this output is not available on Windows");
}

} // namespace

Child::Child(const std::string& path, const Options& options) : state_(std::make_unique<State>()) {
    if (!options.ignored_signals.empty() || options.stack_limit || options.file_size_limit) {
        throw std::invalid_argument("signals and resource limits are not available on Windows");
    }
    if (options.stdout_writes_answered_zero || !options.wrapper.empty()) {
        throw std::invalid_argument("seccomp filters and wrappers are not available on Windows");
    }
    state_->output = options.output;
    state_->stdout_path = options.stdout_path;

    HANDLE child_in = nullptr;
    HANDLE data_stdin = nullptr;
    switch (options.input) {
    case Input::null_device:
        child_in = open_file("NUL", GENERIC_READ, OPEN_EXISTING);
        break;
    case Input::data:
        make_pipe(child_in, data_stdin);
        break;
    case Input::held_open:
        make_pipe(child_in, state_->held_stdin);
        break;
    case Input::zero_device:
    case Input::closed:
        throw std::invalid_argument("this input is not available on Windows");
    }
    if (options.error == Output::full_nonblocking_pipe ||
        options.error == Output::disconnected_server) {
        throw std::invalid_argument("a named pipe is for standard output only");
    }
    HANDLE child_out =
        open_output(options.output, options.stdout_path, state_->out_read, state_->held_output);
    HANDLE child_err =
        open_output(options.error, options.stdout_path, state_->err_read, state_->held_output);
    HANDLE child_ends[] = {child_in, child_out, child_err};
    for (HANDLE handle : child_ends) {
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
            continue; // handed over as values: no handle to inherit
        }
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = child_err;

    std::string environment;
    if (options.env) {
        for (const auto& entry : *options.env) {
            environment += entry + '\0';
        }
        environment += '\0';
        environment += '\0'; // an empty block still needs its terminator
    }
    std::string line = command_line(options.argv);
    PROCESS_INFORMATION info{};
    // Wine refuses a start with ERROR_INTERNAL_ERROR when the new process dies in its start-up,
    // before any code of the program (as when wine's second fork for it fails at a limit on
    // processes), and with ERROR_NOT_ENOUGH_MEMORY when its first fork fails: both pass as
    // other processes end, and nothing of the program has run.
    const auto create_process_error = [](int error) {
        return "CreateProcess: Windows error " + std::to_string(error);
    };
    const detail::StartOutcome start = detail::start_retrying(
        path, options,
        [&] {
            return CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                  options.env ? environment.data() : nullptr, nullptr, &startup,
                                  &info)
                       ? 0
                       : static_cast<int>(GetLastError());
        },
        [](int error) { return error == ERROR_INTERNAL_ERROR || error == ERROR_NOT_ENOUGH_MEMORY; },
        create_process_error);
    state_->refused_starts = start.refused;
    // The time limit is the run's: pauses between refused starts take nothing of it.
    state_->deadline = std::chrono::steady_clock::now() + options.time_limit;
    for (HANDLE& handle : child_ends) {
        close_handle(handle);
    }
    if (start.error != 0) {
        close_handle(data_stdin);
        close_handle(state_->out_read);
        close_handle(state_->err_read);
        close_handle(state_->held_stdin);
        close_handle(state_->held_output);
        if (start.transient) {
            detail::throw_refused(path, start, create_process_error(start.error));
        }
        SetLastError(static_cast<DWORD>(start.error));
        fail(path);
    }
    CloseHandle(info.hThread);
    state_->process = info.hProcess;
    if (data_stdin != nullptr) {
        DWORD written = 0;
        // Small enough for the pipe's buffer: the child may never read it.
        WriteFile(data_stdin, options.input_data.data(),
                  static_cast<DWORD>(options.input_data.size()), &written, nullptr);
        close_handle(data_stdin);
    }
}

Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;

Child::~Child() {
    if (!state_) {
        return;
    }
    if (state_->process != nullptr) {
        TerminateProcess(state_->process, 1);
        WaitForSingleObject(state_->process, INFINITE);
    }
    close_handle(state_->process);
    close_handle(state_->out_read);
    close_handle(state_->err_read);
    close_handle(state_->held_stdin);
    close_handle(state_->held_output);
}

Result Child::finish() {
    Result result;
    State& s = *state_;
    PipeReader out_reader(s.out_read, result.out);
    PipeReader err_reader(s.err_read, result.err);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        s.deadline - std::chrono::steady_clock::now());
    const DWORD wait_ms = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
    if (WaitForSingleObject(s.process, wait_ms) == WAIT_TIMEOUT) {
        result.timed_out = true;
        TerminateProcess(s.process, 1);
        WaitForSingleObject(s.process, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(s.process, &code);
    if (!result.timed_out) {
        result.exit_status = static_cast<int>(code);
    }
    result.refused_starts = s.refused_starts;
    out_reader.join();
    err_reader.join();
    close_handle(s.process);
    close_handle(s.out_read);
    close_handle(s.err_read);
    close_handle(s.held_stdin);
    close_handle(s.held_output);

    if (s.output == Output::file) {
        HANDLE file = open_file(s.stdout_path.c_str(), GENERIC_READ, OPEN_EXISTING);
        read_to_end(file, result.out);
        CloseHandle(file);
    }
    return result;
}

} // namespace spawn
