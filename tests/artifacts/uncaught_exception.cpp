// SPDX-License-Identifier: MIT
// Linked as the programs are: throws an exception that nothing catches.

#include <stdexcept>

int main() {
    throw std::runtime_error("escaped from main");
}
