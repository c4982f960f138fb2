// SPDX-License-Identifier: MIT
// A program that goes as wrong as it is told, for the spawn helper's own cases: it adds a line
// to RUNS-FILE, so that a case can count how often it ran, then writes TEXT and exits with
// STATUS.
// usage: wrong_output_program RUNS-FILE TEXT STATUS

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: wrong_output_program RUNS-FILE TEXT STATUS\n", stderr);
        return 125;
    }
    std::FILE* runs = std::fopen(argv[1], "a");
    if (runs == nullptr || std::fputs("ran\n", runs) == EOF || std::fclose(runs) == EOF) {
        std::perror(argv[1]);
        return 125;
    }
    std::fputs(argv[2], stdout);
    return std::atoi(argv[3]);
}
