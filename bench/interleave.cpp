// SPDX-License-Identifier: MIT
// Times commands in interleaved rounds: each round runs every command once, in a fresh random
// order, with standard output a pipe that is read to the end. Sequential batches drift with the
// machine's state; ratios taken within one round do not, and a shuffled order keeps one command
// from always following the same other.
//
// usage: interleave RUNS WARMUP LABEL=COMMAND... (COMMAND split at spaces)
// Prints one tab-separated line a command: label, median microseconds, and the median of the
// per-round ratios to each of the first two commands.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Command {
    std::string label;
    std::vector<std::string> words;
    std::vector<double> micros;
};

Command parse(const std::string& spec) {
    Command command;
    const auto equals = spec.find('=');
    command.label = spec.substr(0, equals);
    std::string rest = spec.substr(equals + 1);
    std::size_t start = 0;
    while (start <= rest.size()) {
        const auto space = rest.find(' ', start);
        const auto end = space == std::string::npos ? rest.size() : space;
        if (end > start) {
            command.words.push_back(rest.substr(start, end - start));
        }
        start = end + 1;
    }
    return command;
}

double run_once(const Command& command) {
    std::vector<char*> argv;
    for (const auto& word : command.words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    char* envp[] = {const_cast<char*>("LC_ALL=C"), nullptr};

    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("interleave: pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp) != 0) {
        std::fprintf(stderr, "interleave: cannot start %s\n", argv[0]);
        std::exit(1);
    }
    close(fds[1]);
    char buffer[256];
    while (read(fds[0], buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "interleave: %s failed\n", command.label.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double, std::micro>(end - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: interleave RUNS WARMUP LABEL=COMMAND LABEL=COMMAND...\n");
        return 1;
    }
    const int runs = std::atoi(argv[1]);
    const int warmup = std::atoi(argv[2]);
    std::vector<Command> commands;
    for (int i = 3; i < argc; ++i) {
        commands.push_back(parse(argv[i]));
    }
    std::vector<std::size_t> order(commands.size());
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(12345); // fixed: two runs of the benchmark use the same orders
    for (int round = -warmup; round < runs; ++round) {
        std::shuffle(order.begin(), order.end(), random);
        for (std::size_t k : order) {
            Command& command = commands[k];
            const double micros = run_once(command);
            if (round >= 0) {
                command.micros.push_back(micros);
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
        std::printf("\n");
    }
    return 0;
}
