// Reading what the writers left in a project directory, for their tests: the output files and
// the numbers of a line of text.
#pragma once

#include <string>
#include <vector>

// Every number of the line: a run of characters that starts with a digit, or with a sign or a
// point followed by a digit, and does not follow a letter (as the 2 of m2), read as a double.
// Words and punctuation between them are skipped.
std::vector<double> numbers_in(const std::string& line);

// Files of the working directory, the log "boogie" left out, sorted by name.
std::vector<std::string> files_written();
