#pragma once

// The programs under test and the exact bytes each must write.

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

inline const std::vector<Program>& programs() {
    static const std::vector<Program> all = {
        {"temp", TEMP_PROGRAM, "  "},
        {"template", TEMPLATE_PROGRAM, "success"},
    };
    return all;
}
