// SPDX-License-Identifier: MIT
#pragma once

// The programs under test and the exact bytes each must write.

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

struct Program {
    std::string name; // the fixed name that diagnostics must start with
    std::string path;
    std::string text;
};

inline std::ostream& operator<<(std::ostream& os, const Program& program) {
    return os << program.name;
}

// The programs of this build, unless TEMP_PROGRAM and TEMPLATE_PROGRAM name others, such as
// those that a package installed.
inline std::string program_path(const char* variable, const char* built) {
    const char* chosen = std::getenv(variable);
    return chosen != nullptr && *chosen != '\0' ? chosen : built;
}

// Whether this build's programs carry the sanitizers' runtime, which needs far more memory.
inline constexpr bool programs_sanitized = PROGRAMS_SANITIZED;

inline const std::vector<Program>& programs() {
    static const std::vector<Program> all = {
        {"temp", program_path("TEMP_PROGRAM", TEMP_PROGRAM), "  "},
        {"template", program_path("TEMPLATE_PROGRAM", TEMPLATE_PROGRAM), "success"},
    };
    return all;
}
