// SPDX-License-Identifier: MIT
// Times commands in interleaved rounds: each round runs every command once, in a fresh random
// order, with standard output a pipe that is read to the end. Sequential batches drift with the
// machine's state; ratios taken within one round do not, and a shuffled order keeps one command
// from always following the same other. Every run's output and status are checked, so that a
// command that fails fast cannot look fast, and its page faults are taken from wait4.
//
// usage: interleave RUNS WARMUP COMMANDS-FILE
// COMMANDS-FILE has one command a line, four fields separated by tabs: label, the exact output
// expected, extra environment (VAR=VALUE words separated by spaces, or nothing), and the command
// (words separated by spaces). Every command runs with LC_ALL=C and nothing else inherited.
// Prints one tab-separated line a command: label, median microseconds, the medians of the
// per-round ratios to each of the first two commands, and the median page faults per run.
// A command whose fault count moved between the first and the last rounds is reported on
// standard error: its files changed page-cache state during the run.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Command {
    std::string label;
    std::string expected_output;
    std::vector<std::string> environment;
    std::vector<std::string> words;
    std::vector<double> micros;
    std::vector<double> faults;
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto found = text.find(separator, start);
        const auto end = found == std::string::npos ? text.size() : found;
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words = split(text, ' ');
    words.erase(std::remove(words.begin(), words.end(), std::string()), words.end());
    return words;
}

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "interleave: %s\n", message.c_str());
    std::exit(1);
}

std::vector<Command> read_commands(const char* path) {
    std::ifstream file(path);
    if (!file) {
        die(std::string("cannot read ") + path);
    }
    std::vector<Command> commands;
    std::string line;
    while (std::getline(file, line)) {
        const auto fields = split(line, '\t');
        if (fields.size() != 4 || words_of(fields[3]).empty()) {
            die("not label, output, environment and command: " + line);
        }
        Command command;
        command.label = fields[0];
        command.expected_output = fields[1];
        command.environment = words_of(fields[2]);
        command.environment.insert(command.environment.begin(), "LC_ALL=C");
        command.words = words_of(fields[3]);
        commands.push_back(command);
    }
    if (commands.size() < 2) {
        die("needs at least the two reference commands");
    }
    return commands;
}

std::vector<char*> c_strings(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const auto& text : strings) {
        pointers.push_back(const_cast<char*>(text.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

struct Run {
    double micros;
    long faults;
};

Run run_once(const Command& command) {
    std::vector<char*> argv = c_strings(command.words);
    std::vector<char*> envp = c_strings(command.environment);

    int fds[2];
    if (pipe(fds) != 0) {
        die("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        die("cannot start " + command.words[0]);
    }
    close(fds[1]);
    std::string output;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        die(command.label + " failed");
    }
    if (output != command.expected_output) {
        die(command.label + " wrote \"" + output + "\", not \"" + command.expected_output + "\"");
    }
    return {std::chrono::duration<double, std::micro>(end - start).count(),
            usage.ru_minflt + usage.ru_majflt};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Mean fault counts of the first and the last tenth of the rounds (of each half, in a short
// run). A run's count moves by one now and then with where the kernel put the stack, so only a
// mean that moved by half a fault or more says that the state changed.
void warn_if_faults_moved(const Command& command) {
    const auto& faults = command.faults;
    const auto rounds = static_cast<std::ptrdiff_t>(faults.size());
    const auto part = rounds >= 100 ? rounds / 10 : std::max<std::ptrdiff_t>(1, rounds / 2);
    const auto mean = [](auto begin, auto end) {
        return std::accumulate(begin, end, 0.0) / static_cast<double>(end - begin);
    };
    const double first = mean(faults.begin(), faults.begin() + part);
    const double last = mean(faults.end() - part, faults.end());
    if (std::abs(first - last) >= 0.5) {
        std::fprintf(stderr,
                     "interleave: warning: %s took %.1f page faults a run in the first rounds and "
                     "%.1f in the last: its page-cache state changed during the run\n",
                     command.label.c_str(), first, last);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: interleave RUNS WARMUP COMMANDS-FILE\n");
        return 1;
    }
    const int runs = std::atoi(argv[1]);
    const int warmup = std::atoi(argv[2]);
    std::vector<Command> commands = read_commands(argv[3]);
    if (runs < 1) {
        die("needs at least one round");
    }
    std::vector<std::size_t> order(commands.size());
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(12345); // fixed: two runs of the benchmark use the same orders
    for (int round = -warmup; round < runs; ++round) {
        std::shuffle(order.begin(), order.end(), random);
        for (std::size_t k : order) {
            Command& command = commands[k];
            const Run run = run_once(command);
            if (round >= 0) {
                command.micros.push_back(run.micros);
                command.faults.push_back(static_cast<double>(run.faults));
            }
        }
    }
    for (const Command& command : commands) {
        std::printf("%s\t%.1f", command.label.c_str(), median(command.micros));
        for (std::size_t reference = 0; reference < 2; ++reference) {
            std::vector<double> ratios;
            for (std::size_t r = 0; r < command.micros.size(); ++r) {
                ratios.push_back(command.micros[r] / commands[reference].micros[r]);
            }
            std::printf("\t%.3f", median(ratios));
        }
        std::printf("\t%.0f\n", median(command.faults));
        warn_if_faults_moved(command);
    }
    return 0;
}
