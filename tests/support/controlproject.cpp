#include "support/controlproject.h"

#include "support/fixture.h"
#include "support/project.h"

#include <cstdio>

void write_control_project(const std::string& control, int xpoints, int ypoints,
                           bool withsurface) {
    write_file("control", control);
    if (!withsurface) {
        write_flat_koordina(xpoints, ypoints);
        return;
    }
    std::string grid;
    char line[128];
    for (int i = 1; i <= xpoints; i++) {
        for (int j = 1; j <= ypoints; j++) {
            std::snprintf(line, sizeof line, "%d %d %f %f 0.0 1.0\n", i, j, 2.0 * i, 1.0 * j);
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
