#include "support/controlproject.h"

#include "support/project.h"

#include <cstdio>

void write_control_project(const std::string& control, int xpoints, int ypoints) {
    write_file("control", control);
    std::string grid;
    char line[128];
    for (int i = 1; i <= xpoints; i++) {
        for (int j = 1; j <= ypoints; j++) {
            std::snprintf(line, sizeof line, "%d %d %f %f %f\n", i, j, 1.0 * (i - 1), 1.0 * (j - 1),
                          0.0);
            grid += line;
        }
    }
    write_file("koordina", grid);
}

std::string message_pattern(const std::string& message) {
    std::string pattern;
    for (char c : message) {
        switch (c) {
        case '.':
        case '[':
        case ']':
        case '(':
        case ')':
        case '*':
        case '+':
        case '?':
        case '{':
        case '}':
        case '|':
        case '^':
        case '$':
        case '\\':
            pattern += '\\';
            pattern += c;
            break;
        default:
            pattern += c;
        }
    }
    if (!message.empty() && message.back() != '\n') {
        pattern += '\n';
    }
    return pattern;
}
