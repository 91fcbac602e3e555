/*
 * Gives each test a project of its own. The constructor makes a unique directory under /tmp, moves
 * the working directory into it and resets the run state and the arrays. The destructor moves back
 * and deletes the directory, so the file helpers, which take names relative to the working
 * directory, act inside that project. The other functions read what a run wrote (the log, timeo,
 * VTK blocks), and run_command decodes a shell command's exit status.
 */
#include "support/project.h"

#include "setup/setup.h"
#include "support/recorders.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

ProjectDir::ProjectDir() {
    // mkdtemp replaces the six X in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/noruk-test-XXXXXX";
    char* made = ::mkdtemp(pattern);
    if (made == nullptr) {
        throw std::runtime_error("cannot create a temporary project directory");
    }
    dir = made;
    // Saved before the move so the destructor can return to it.
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    // A directory of its own is a project of its own, as startproject makes one: no flag,
    // counter or notice of an earlier test's project carries in, nor do its arrays (a grid
    // larger than theirs would be refused as grown).
    clear_project_state();
    clearpointers();
    restore_routines();
}

ProjectDir::~ProjectDir() {
    // The error-code overloads keep the destructor from throwing. The directory is left before it
    // is removed.
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(dir, ignored);
}

void write_file(const std::string& name, const std::string& text) {
    // Binary mode writes the text byte for byte, with no line-end translation.
    std::ofstream out(name, std::ios::binary);
    out << text;
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool file_exists(const std::string& name) {
    return std::filesystem::exists(name);
}

bool log_holds(const std::string& text) {
    return read_file("boogie").find(text) != std::string::npos;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<double> timeo_times() {
    std::vector<double> times;
    for (const std::string& line : lines_of(read_file("timeo"))) {
        double time = 0.0;
        // One entry per line, so the times stay aligned with timeo's lines even where a line holds
        // no number.
        times.push_back(std::sscanf(line.c_str(), "%lf", &time) == 1 ? time : std::nan(""));
    }
    return times;
}

std::vector<double> vtk_block_values(const std::string& text, const std::string& name) {
    std::vector<double> values;
    std::istringstream lines(text);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        // Each SCALARS or VECTORS header starts a new block, which is read only when it is SCALARS
        // followed by the name as a prefix, e.g. name "dep" also takes "SCALARS depth".
        if (line.rfind("SCALARS", 0) == 0 || line.rfind("VECTORS", 0) == 0) {
            inside = line.rfind("SCALARS " + name, 0) == 0;
            continue;
        }
        // The LOOKUP_TABLE line of a scalar block holds no values. strtod turns a "nan" word into
        // NaN.
        if (!inside || line.rfind("LOOKUP_TABLE", 0) == 0) {
            continue;
        }
        std::istringstream numbers(line);
        std::string word;
        while (numbers >> word) {
            values.push_back(std::strtod(word.c_str(), nullptr));
        }
    }
    return values;
}

int run_command(const std::string& command) {
    int status = std::system(command.c_str());
    // -1 when the shell could not be started or the command did not exit normally, as when a
    // signal ends it.
    if (status == -1 || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}
