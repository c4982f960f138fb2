// SPDX-License-Identifier: MIT
// A Windows program that ends as it is told, for the checks of what wine reports of its end:
// with STATUS; after writing to FILE, which a file-size limit of 0 answers with SIGXFSZ; or
// never, holding FILE open until it is killed (the open file tells a check which process is
// the program's own).
// usage: ending_program exit STATUS | write FILE | hold FILE

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: ending_program exit STATUS | write FILE | hold FILE\n", stderr);
        return 125;
    }
    if (std::strcmp(argv[1], "exit") == 0) {
        return std::atoi(argv[2]);
    }
    std::FILE* file = std::fopen(argv[2], "w");
    if (file == nullptr || std::fputs("written\n", file) == EOF || std::fflush(file) == EOF) {
        std::perror(argv[2]);
        return 125;
    }
    if (std::strcmp(argv[1], "hold") == 0) {
        Sleep(INFINITE);
    }
    return std::fclose(file) == EOF ? 125 : 0;
}
