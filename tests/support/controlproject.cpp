/*
 * Writes control and grid files into the current directory and drives the control-file reader
 * kread from tests. Parameterised-table cases run one per process, while text tables are read one
 * after another, each in its own ProjectDir, with the arrays let go by read_fresh_control.
 * Refusals are checked with EXPECT_EXIT against the exit code and the escaped message.
 */
#include "support/controlproject.h"

#include "common/grid.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>

void write_control_project(const std::string& control, int xpoints, int ypoints, bool withsurface) {
    write_file("control", control);
    if (!withsurface) {
        write_flat_koordina(xpoints, ypoints);
        return;
    }
    std::string grid;
    char line[128];
    for (int i = 1; i <= xpoints; i++) {
        for (int j = 1; j <= ypoints; j++) {
            // Grid point (i, j) lies at x = 2i, y = j, with bed 0.0 and surface 1.0: point 3 2
            // sits at x 6, y 2.
            std::snprintf(line, sizeof line, "%d %d %f %f 0.0 1.0\n", i, j, 2.0 * i, 1.0 * j);
            grid += line;
        }
    }
    write_file("koordina", grid);
}

void read_control_project(const std::string& control, int xpoints, int ypoints) {
    write_control_project(control, xpoints, ypoints);
    kread();
}

std::string message_pattern(const std::string& message) {
    std::string pattern;
    for (char c : message) {
        switch (c) {
        // Every regular-expression metacharacter gets a backslash so that it matches itself.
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
    // An empty message stays empty, and a message that already ends in a line end gets no second
    // one.
    if (!message.empty() && message.back() != '\n') {
        pattern += '\n';
    }
    return pattern;
}

std::string repeat(const std::string& line, int times) {
    std::string text;
    for (int n = 0; n < times; n++) {
        text += line;
    }
    return text;
}

void PrintTo(const StoredCase& item, std::ostream* out) {
    *out << item.name;
}

void PrintTo(const RefusedCase& item, std::ostream* out) {
    *out << item.name;
}

void expect_stored(const std::string& head, const StoredCase& item) {
    ProjectDir project;
    read_control_project(head + item.body);
    item.check();
}

void expect_refused(const std::string& head, const RefusedCase& item) {
    ProjectDir project;
    write_control_project(head + item.body);
    // kread runs in the death-test child, so nothing it stores reaches this process; only its exit
    // code and standard error are checked.
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(item.code), message_pattern(item.message));
}

void read_fresh_control(const std::string& text, int sizes) {
    // Set by hand to the 5 x 5 x 5 of the G 1 line, as the start-up scan would have found them.
    xnumber = ynumber = znumber = 5;
    nsizes = sizes;
    write_control_project("G 1 5 5 5 " + std::to_string(sizes) + "\n" + text);
    clearpointers(); // a fresh project, as at start-up
    kread();
}

void expect_stored(const StoredText* cases, std::size_t count, int sizes) {
    for (std::size_t n = 0; n < count; n++) {
        SCOPED_TRACE(cases[n].text);
        ProjectDir project;
        read_fresh_control(cases[n].text, sizes);
        cases[n].check();
    }
}

void expect_refused(const RefusedText* cases, std::size_t count) {
    for (std::size_t n = 0; n < count; n++) {
        SCOPED_TRACE(cases[n].text);
        ProjectDir project;
        EXPECT_EXIT(read_fresh_control(cases[n].text),
                    ::testing::ExitedWithCode(cases[n].code & 0xFF), cases[n].message);
        // The log the child wrote is still on disk, so the message must be found there literally
        // as well; on failure the whole log is printed.
        EXPECT_NE(read_file("boogie").find(cases[n].message), std::string::npos)
            << read_file("boogie");
    }
}
