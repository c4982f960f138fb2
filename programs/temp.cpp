// SPDX-License-Identifier: MIT
#include "fixed_output.hpp"

#include <iostream>

// The text stays buffered until finish flushes it and picks the exit status.
int main() {
    std::cout << "  ";
    return fixed_output::finish("temp");
}
