// SPDX-License-Identifier: MIT
/* The physical floor: a process that makes its one write(2) and exits, with no C library and
   so no start-up code at all. What any program that writes its text costs the kernel. */

#if !defined(__x86_64__)
#error "the no-libc floor is written for x86-64 Linux"
#endif

static long system_call3(long number, long a, long b, long c) {
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c)
                     : "rcx", "r11", "memory");
    return result;
}

enum { sys_write = 1, sys_exit_group = 231 };

void _start(void) {
    static const char text[] = "success";
    const long written = system_call3(sys_write, 1, (long)text, sizeof text - 1);
    system_call3(sys_exit_group, written == (long)(sizeof text - 1) ? 0 : 1, 0, 0);
    __builtin_unreachable();
}
