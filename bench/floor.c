// SPDX-License-Identifier: MIT
/* The floor for any process that writes its text: one write(2), nothing else. Linked
   statically so that no loader or library start-up is counted. */
#include <unistd.h>

int main(void) {
    return write(1, "success", 7) == 7 ? 0 : 1;
}
