// Output files that appear complete or not at all: the text is written to a temporary file in
// the same directory and renamed over the target only when every write and the close
// succeeded. A failed or abandoned file leaves the previous target untouched. Two writers of
// the same file in one process (a menu command during a run) take turns: the second waits until
// the first has committed or abandoned, so their texts never mix in one temporary file.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// Removes the temporary files of every AtomicFile still open (the process is ending).
void remove_unfinished_files();

// The temporary files that processes ended while writing (killed, or out of power) left in the
// working directory: "<target>.tmp<pid>" of a process that no longer runs. Removes them and
// returns their names; the targets kept their previous content.
std::vector<std::string> remove_abandoned_files();

// Appends text to the end of name (created when missing) in one write. When the write or the
// close fails, the file is cut back to its previous length, so a growing file never ends in
// half a line. Takes turns with an AtomicFile of the same name. False on failure.
bool append_complete(const char* name, const std::string& text);

class AtomicFile {
  public:
    explicit AtomicFile(const char* name);
    ~AtomicFile(); // abandons the file unless commit() succeeded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool is_open() const { return stream != nullptr; }
    FILE* get() const { return stream; }
    // Closes the temporary file and renames it over the target. False on any write, close or
    // rename error; the temporary file is then removed.
    bool commit();
    // Removes the temporary file; the target keeps its previous content.
    void abandon();

  private:
    std::unique_lock<std::recursive_mutex> turn;
    std::string target;
    std::string temporary;
    FILE* stream = nullptr;
};
