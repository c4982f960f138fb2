// SPDX-License-Identifier: MIT
// POSIX backend of the spawn helper: fork, exec, pipes and poll only, so that it builds on
// Linux, macOS and the BSDs alike. fork rather than posix_spawn, which cannot set resource
// limits nor make the child ignore a signal that we do not ignore ourselves.

#include "spawn.hpp"
#include "spawn_retry.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

extern char** environ;

namespace spawn {
namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void set_cloexec(int fd) {
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) == -1) {
        fail("fcntl");
    }
}

// Descriptors this process keeps must not leak into other children, or a pipe would never see
// end-of-file while any later child lives.
int open_cloexec(const char* path, int flags, mode_t mode = 0) {
    const int fd = open(path, flags | O_CLOEXEC, mode);
    if (fd == -1) {
        fail(path);
    }
    return fd;
}

struct Pipe {
    int read_end = -1;
    int write_end = -1;
    Pipe() {
        int fds[2];
        if (pipe(fds) == -1) {
            fail("pipe");
        }
        read_end = fds[0];
        write_end = fds[1];
        set_cloexec(read_end);
        set_cloexec(write_end);
    }
};

void close_fd(int& fd) {
    if (fd != -1) {
        close(fd);
        fd = -1;
    }
}

// With descriptor 0, 1 or 2 closed here, a new pipe could land on it and be clobbered by the
// child's own redirections. Also, writing to a child that has gone must fail, not kill us.
void prepare_parent() {
    static const bool prepared = [] {
        for (int fd = 0; fd <= 2; ++fd) {
            if (fcntl(fd, F_GETFD) == -1) {
                const int null_fd = open("/dev/null", O_RDWR);
                if (null_fd != fd) {
                    throw std::runtime_error("cannot reopen a closed standard descriptor");
                }
            }
        }
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)prepared;
}

#ifdef __linux__
// The system calls that the filter answers are those of the architecture this suite is built
// for, which is its programs' (the filter is never used under an emulator).
#if defined(__x86_64__) && !defined(__ILP32__)
#define SPAWN_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__i386__)
#define SPAWN_AUDIT_ARCH AUDIT_ARCH_I386
#elif defined(__aarch64__) && !defined(__AARCH64EB__)
#define SPAWN_AUDIT_ARCH AUDIT_ARCH_AARCH64
#elif defined(__arm__) && !defined(__ARMEB__)
#define SPAWN_AUDIT_ARCH AUDIT_ARCH_ARM
#elif defined(__riscv) && __riscv_xlen == 64
#define SPAWN_AUDIT_ARCH AUDIT_ARCH_RISCV64
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define SPAWN_AUDIT_ARCH AUDIT_ARCH_PPC64LE
#elif defined(__s390x__)
#define SPAWN_AUDIT_ARCH AUDIT_ARCH_S390X
#endif

#ifdef SPAWN_AUDIT_ARCH
// The low 32 bits of the first argument: the descriptor.
constexpr std::size_t first_argument_low_word =
    offsetof(seccomp_data, args[0]) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);

// write(2) on descriptor 1 returns 0, as a result and not an error, and does nothing; every
// other call goes through.
sock_filter stdout_writes_answered_zero[] = {
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SPAWN_AUDIT_ARCH, 0, 5),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 3),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, first_argument_low_word),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, STDOUT_FILENO, 0, 1),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
};
const sock_fprog stdout_writes_answered_zero_filter = {sizeof stdout_writes_answered_zero /
                                                           sizeof stdout_writes_answered_zero[0],
                                                       stdout_writes_answered_zero};
#endif
#endif

// What the child does between fork and exec: only async-signal-safe calls, on data prepared
// before the fork, since the child is a copy of a process that may have other threads.
struct ChildSetup {
    std::vector<std::pair<int, int>> dups; // (descriptor, target)
    std::vector<int> closed_targets;
    std::vector<int> ignored_signals;
    std::vector<std::pair<int, rlim_t>> limits; // (resource, soft limit)
    const void* seccomp_filter = nullptr;       // a sock_fprog, installed last
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    int report_fd = -1; // where exec failure's errno goes; closed by a successful exec

    [[noreturn]] void run() const {
        for (const auto& [fd, target] : dups) {
            if (dup2(fd, target) == -1) {
                die();
            }
        }
        for (int target : closed_targets) {
            close(target);
        }
        for (int sig = 1; sig < NSIG; ++sig) {
            signal(sig, SIG_DFL); // fails harmlessly for those that cannot be changed
        }
        for (int sig : ignored_signals) {
            if (signal(sig, SIG_IGN) == SIG_ERR) {
                die();
            }
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const auto& [resource, soft] : limits) {
            rlimit limit{};
            if (getrlimit(resource, &limit) == -1) {
                die();
            }
            limit.rlim_cur = soft;
            if (setrlimit(resource, &limit) == -1) {
                die();
            }
        }
#ifdef __linux__
        if (seccomp_filter != nullptr &&
            (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == -1 ||
             prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, seccomp_filter) == -1)) {
            die();
        }
#endif
        execve(path, argv, envp);
        die();
    }

    [[noreturn]] void die() const {
        const int error = errno;
        [[maybe_unused]] const ssize_t n = write(report_fd, &error, sizeof error);
        _exit(127);
    }
};

} // namespace

struct Child::State {
    pid_t pid = -1;
    int out_fd = -1;     // our end of the child's stdout pipe
    int err_fd = -1;     // our end of the child's stderr pipe
    int held_stdin = -1; // write end kept open until the child is reaped
    int refused_starts = 0;
    Output output = Output::pipe;
    std::string stdout_path;
    std::chrono::steady_clock::time_point deadline;
};

namespace {

// Makes fd non-blocking and fills its pipe, so that a write there fails with EAGAIN.
void fill_nonblocking(int fd) {
    if (fcntl(fd, F_SETFL, O_NONBLOCK) == -1) {
        fail("fcntl");
    }
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0 || errno == EINTR) {
    }
    if (errno != EAGAIN) {
        fail("filling a pipe");
    }
}

// Opens what one output descriptor of the child should be. Returns the descriptor to hand to
// the child (to close after spawning) and, for a pipe, the end we read.
int open_output(Output kind, const std::string& path, int& our_end) {
    switch (kind) {
    case Output::pipe: {
        Pipe p;
        our_end = p.read_end;
        return p.write_end;
    }
    case Output::file:
        return open_cloexec(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    case Output::read_only_file:
        return open_cloexec(path.c_str(), O_RDONLY | O_CREAT, 0600);
    case Output::null_device:
        return open_cloexec("/dev/null", O_WRONLY);
    case Output::full_device:
        return open_cloexec("/dev/full", O_WRONLY);
    case Output::broken_pipe: {
        Pipe p;
        close(p.read_end);
        return p.write_end;
    }
    case Output::closed:
        return -1;
    case Output::full_nonblocking_pipe: {
        Pipe p;
        fill_nonblocking(p.write_end);
        our_end = p.read_end; // the child's to hold (Child::Child)
        return p.write_end;
    }
    case Output::null_handle:
    case Output::invalid_handle:
    case Output::disconnected_server:
        break;
    }
    throw std::invalid_argument("this output is available on Windows only");
}

std::vector<char*> c_strings(const std::vector<std::string>& strings) {
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (const auto& s : strings) {
        result.push_back(const_cast<char*>(s.c_str()));
    }
    result.push_back(nullptr);
    return result;
}

void write_all(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n == -1 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // the pipe is full or the child has gone: either way it did not read
        }
        done += static_cast<std::size_t>(n);
    }
}

struct Command {
    std::string executable;
    std::vector<std::string> argv;
};

// A program built for another architecture starts under the user-mode emulator, which passes
// it the chosen argv[0] through -0. A wrapper starts whichever of the two it is given.
Command command_for(const std::string& path, const Options& options) {
    Command command = {path, options.argv};
#ifdef PROGRAM_EMULATOR
    if (!options.argv.empty()) {
        std::vector<std::string> emulated = {PROGRAM_EMULATOR, "-0", options.argv[0], path};
        emulated.insert(emulated.end(), options.argv.begin() + 1, options.argv.end());
        command = {PROGRAM_EMULATOR, emulated};
    }
#endif
    if (!options.wrapper.empty()) {
        std::vector<std::string> wrapped = options.wrapper;
        wrapped.push_back(command.executable);
        if (!command.argv.empty()) {
            wrapped.insert(wrapped.end(), command.argv.begin() + 1, command.argv.end());
        }
        command = {options.wrapper[0], wrapped};
    }
    return command;
}

} // namespace

Child::Child(const std::string& path, const Options& options) : state_(std::make_unique<State>()) {
    prepare_parent();
    ChildSetup setup;
    if (options.stdout_writes_answered_zero) {
#if defined(__linux__) && defined(SPAWN_AUDIT_ARCH)
        setup.seccomp_filter = &stdout_writes_answered_zero_filter;
#else
        errno = ENOSYS;
        fail("seccomp filter");
#endif
    }
    state_->output = options.output;
    state_->stdout_path = options.stdout_path;

    std::vector<int> to_close; // the child's ends, closed here once it has them

    int data_stdin = -1;
    switch (options.input) {
    case Input::null_device:
        to_close.push_back(open_cloexec("/dev/null", O_RDONLY));
        setup.dups.emplace_back(to_close.back(), 0);
        break;
    case Input::zero_device:
        to_close.push_back(open_cloexec("/dev/zero", O_RDONLY));
        setup.dups.emplace_back(to_close.back(), 0);
        break;
    case Input::closed:
        setup.closed_targets.push_back(0);
        break;
    case Input::data:
    case Input::held_open: {
        Pipe p;
        to_close.push_back(p.read_end);
        setup.dups.emplace_back(p.read_end, 0);
        (options.input == Input::data ? data_stdin : state_->held_stdin) = p.write_end;
        break;
    }
    }

    const Output outputs[] = {options.output, options.error};
    int* our_ends[] = {&state_->out_fd, &state_->err_fd};
    for (int target = 1; target <= 2; ++target) {
        const int fd = open_output(outputs[target - 1], options.stdout_path, *our_ends[target - 1]);
        if (outputs[target - 1] == Output::full_nonblocking_pipe) {
            // The only reader is the child itself, which inherits the read end and never
            // reads it: the pipe stays full, and goes when the child does.
            int& read_end = *our_ends[target - 1];
            if (fcntl(read_end, F_SETFD, 0) == -1) {
                fail("fcntl");
            }
            to_close.push_back(read_end);
            read_end = -1;
        }
        if (fd == -1) {
            setup.closed_targets.push_back(target);
        } else {
            to_close.push_back(fd);
            setup.dups.emplace_back(fd, target);
        }
    }

    setup.ignored_signals = options.ignored_signals;
    if (options.stack_limit) {
        setup.limits.emplace_back(RLIMIT_STACK, static_cast<rlim_t>(*options.stack_limit));
    }
    if (options.file_size_limit) {
        setup.limits.emplace_back(RLIMIT_FSIZE, static_cast<rlim_t>(*options.file_size_limit));
    }
    const Command command = command_for(path, options);
    auto argv = c_strings(command.argv);
    std::vector<char*> envp;
    if (options.env) {
        envp = c_strings(*options.env);
    }
    setup.path = command.executable.c_str();
    setup.argv = argv.data();
    setup.envp = options.env ? envp.data() : environ;
    Pipe report;
    setup.report_fd = report.write_end;

    // fork refuses with EAGAIN at a limit on processes, which passes as others end; the
    // program has not run, so trying again tests nothing twice.
    const auto fork_error = [](int error) {
        return "fork: " + std::generic_category().message(error);
    };
    const detail::StartOutcome start = detail::start_retrying(
        path, options,
        [&] {
            state_->pid = fork();
            if (state_->pid == 0) {
                setup.run();
            }
            return state_->pid == -1 ? errno : 0;
        },
        [](int error) { return error == EAGAIN; }, fork_error);
    state_->refused_starts = start.refused;
    // The time limit is the run's: pauses between refused starts take nothing of it.
    state_->deadline = std::chrono::steady_clock::now() + options.time_limit;
    close(report.write_end);
    for (int fd : to_close) {
        close(fd);
    }
    // An errno from the child means that its exec failed: it never ran either.
    int exec_error = 0;
    ssize_t n = 0;
    if (state_->pid != -1) {
        while ((n = read(report.read_end, &exec_error, sizeof exec_error)) == -1 &&
               errno == EINTR) {
        }
    }
    close(report.read_end);
    const bool exec_failed = n == static_cast<ssize_t>(sizeof exec_error);
    if (state_->pid == -1 || exec_failed) {
        if (exec_failed) {
            waitpid(state_->pid, nullptr, 0);
            state_->pid = -1;
        }
        close_fd(state_->out_fd);
        close_fd(state_->err_fd);
        close_fd(state_->held_stdin);
        close_fd(data_stdin);
        if (start.transient) {
            detail::throw_refused(path, start, fork_error(start.error));
        }
        errno = exec_failed ? exec_error : start.error;
        fail(exec_failed ? path.c_str() : "fork");
    }
    if (data_stdin != -1) {
        // Non-blocking: what does not fit in the pipe is dropped rather than hanging on a
        // child that never reads.
        fcntl(data_stdin, F_SETFL, O_NONBLOCK);
        write_all(data_stdin, options.input_data);
        close(data_stdin);
    }
}

Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;

Child::~Child() {
    if (!state_) {
        return;
    }
    if (state_->pid != -1) {
        kill(state_->pid, SIGKILL);
        waitpid(state_->pid, nullptr, 0);
    }
    close_fd(state_->out_fd);
    close_fd(state_->err_fd);
    close_fd(state_->held_stdin);
}

Result Child::finish() {
    Result result;
    State& s = *state_;
    auto remaining_ms = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            s.deadline - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    };

    while (s.out_fd != -1 || s.err_fd != -1) {
        pollfd fds[2] = {{s.out_fd, POLLIN, 0}, {s.err_fd, POLLIN, 0}};
        const int ready = poll(fds, 2, remaining_ms());
        if (ready == -1 && errno == EINTR) {
            continue;
        }
        if (ready == -1) {
            fail("poll");
        }
        if (ready == 0) {
            result.timed_out = true;
            kill(s.pid, SIGKILL);
            break;
        }
        std::string* sinks[] = {&result.out, &result.err};
        int* ends[] = {&s.out_fd, &s.err_fd};
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd == -1 || fds[i].revents == 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close_fd(*ends[i]);
            }
        }
    }

    int status = 0;
    for (;;) {
        const pid_t done = waitpid(s.pid, &status, result.timed_out ? 0 : WNOHANG);
        if (done == s.pid) {
            break;
        }
        if (done == -1 && errno != EINTR) {
            fail("waitpid");
        }
        if (done == 0 && remaining_ms() == 0) {
            result.timed_out = true;
            kill(s.pid, SIGKILL);
        } else if (done == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    s.pid = -1;
    close_fd(s.out_fd);
    close_fd(s.err_fd);
    close_fd(s.held_stdin);

    result.refused_starts = s.refused_starts;
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    if (s.output == Output::file) {
        const int fd = open_cloexec(s.stdout_path.c_str(), O_RDONLY);
        char buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            result.out.append(buffer, static_cast<std::size_t>(n));
        }
        close(fd);
    }
    return result;
}

} // namespace spawn
