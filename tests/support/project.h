// A project directory for a test: a fresh temporary directory that becomes the working
// directory for the test's lifetime, with helpers to write and read its text files. It starts
// a project: the run state and the arrays of an earlier project in the process are let go, as
// startproject lets them go.
#pragma once

#include <string>
#include <vector>

class ProjectDir {
  public:
    ProjectDir();
    ~ProjectDir();
    ProjectDir(const ProjectDir&) = delete;
    ProjectDir& operator=(const ProjectDir&) = delete;

    const std::string& path() const { return dir; }

  private:
    std::string dir;
    std::string previous;
};

void write_file(const std::string& name, const std::string& text);
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);

// True when the log "boogie" of the project holds the text.
bool log_holds(const std::string& text);

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// The time (s) at the head of each line of the monitoring file timeo; NaN for a line that does
// not start with a number.
std::vector<double> timeo_times();

// The numbers of the scalar blocks of a legacy VTK text whose name starts with name, in the
// order of the file (a value that is not a number, as "nan", reads as NaN).
std::vector<double> vtk_block_values(const std::string& text, const std::string& name);

// Runs a command through the shell and returns its exit status (0..255), or -1.
int run_command(const std::string& command);
