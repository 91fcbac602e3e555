// The table of exit statuses and the ways the programs end.
//
// Every end of the process passes a status of the one table to noruk_exit, which the compiler
// holds to: noruk_exit and the helpers that end the process take an ExitStatus, and no bare
// number converts to it. What the compiler cannot see is checked here on the sources of the
// programs (the folders of the core, the window and apps/): a status made from a number, an end
// that bypasses noruk_exit, and `done` (the status of success) reached from anywhere but the
// few ends that the user asks for. An error that ended with `done` would read as success to
// every script that runs the program. The users' table of exit statuses is held to the header's.
#include "common/exitstatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const SOURCE_FOLDERS[] = {"common",     "setup",   "equations", "flow3d",
                                      "turbulence", "results", "flow2d",    "sediment",
                                      "ui",         "plugins", "apps"};

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of a source file with its comments and the contents of its string and character
// literals blanked, line ends kept: a message that speaks of an exit is no exit.
std::string code_only(const std::string& text) {
    std::string code = text;
    enum class In { code, line, block, string, character } state = In::code;
    for (std::size_t n = 0; n < code.size(); n++) {
        const char c = code[n];
        const char next = n + 1 < code.size() ? code[n + 1] : '\0';
        switch (state) {
        case In::code:
            if (c == '/' && next == '/') {
                state = In::line;
                code[n] = ' ';
            } else if (c == '/' && next == '*') {
                state = In::block;
                code[n] = ' ';
            } else if (c == '"') {
                state = In::string;
            } else if (c == '\'') {
                state = In::character;
            }
            break;
        case In::line:
            if (c == '\n') {
                state = In::code;
            } else {
                code[n] = ' ';
            }
            break;
        case In::block:
            if (c == '*' && next == '/') {
                code[n] = ' ';
                code[n + 1] = ' ';
                n++;
                state = In::code;
            } else if (c != '\n') {
                code[n] = ' ';
            }
            break;
        case In::string:
        case In::character:
            if (c == '\\') {
                code[n] = ' ';
                if (n + 1 < code.size() && code[n + 1] != '\n') {
                    code[n + 1] = ' ';
                }
                n++;
            } else if ((state == In::string && c == '"') || (state == In::character && c == '\'')) {
                state = In::code;
            } else if (c != '\n') {
                code[n] = ' ';
            }
            break;
        }
    }
    return code;
}

struct Finding {
    std::string file; // relative to the source tree
    int line;
    std::string text;
};

// Every match of `pattern` in the code (comments and literals blanked) of the program sources.
std::vector<Finding> find_in_sources(const std::regex& pattern) {
    const fs::path root = NORUK_SOURCE_DIR;
    std::vector<Finding> found;
    for (const char* folder : SOURCE_FOLDERS) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
                continue;
            }
            const std::string original = read_text(entry.path());
            const std::string code = code_only(original);
            for (auto match = std::sregex_iterator(code.begin(), code.end(), pattern);
                 match != std::sregex_iterator(); ++match) {
                const std::size_t at = static_cast<std::size_t>(match->position());
                const int line =
                    1 + static_cast<int>(std::count(code.begin(), code.begin() + at, '\n'));
                const std::size_t start = original.rfind('\n', at) + 1;
                const std::size_t end = original.find('\n', at);
                found.push_back({fs::relative(entry.path(), root).generic_string(), line,
                                 original.substr(start, end - start)});
            }
        }
    }
    return found;
}

std::string listed(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings) {
        text += "  " + f.file + ":" + std::to_string(f.line) + ": " + f.text + "\n";
    }
    return text;
}

// ---- The table ----

// The shell sees a code modulo 256: two codes that it sees as one status could not be told
// apart by any script, and a code seen as 0 would read as success.
TEST(ExitStatusTable, EveryCodeIsSeenAsAStatusOfItsOwn) {
    std::map<int, std::string> seen;
    for (const ExitStatusRow& row : EXIT_STATUSES) {
        const int status = shell_status(row.status);
        EXPECT_TRUE(seen.emplace(status, row.name).second)
            << row.name << " and " << seen[status] << " are both seen as status " << status;
        EXPECT_EQ(status == 0, row.status == ExitStatus::done) << row.name;
        EXPECT_NE(std::string(row.meaning), "") << row.name;
    }
}

// The codes that scripts test keep their values (the overview of the program's conventions,
// docs/running.md and the batch program's usage name them).
TEST(ExitStatusTable, KeepsTheCodesUsersRelyOn) {
    const std::map<std::string, int> kept = {
        {"done", 0},
        {"input", 1},
        {"ended_early", 2},
        {"calculation_failed", 3},
        {"initial_velocity", 24},
        {"project_data", -1},
        {"grid", -2},
        {"file_access", -3},
        {"project_file", -4},
        {"degenerate_input", -5},
        {"porosity_letter", -6},
        {"file_value", -7},
        {"negative_layer", -44},
        {"negative_inactive_layer", -45},
    };
    std::map<std::string, int> rows;
    for (const ExitStatusRow& row : EXIT_STATUSES) {
        rows[row.name] = exit_code(row.status);
    }
    for (const auto& [name, code] : kept) {
        ASSERT_TRUE(rows.count(name)) << name;
        EXPECT_EQ(rows[name], code) << name;
    }
}

// Each enumerator of ExitStatus has its row, under its own name: a status without a row would
// have no meaning for README to give.
TEST(ExitStatusTable, EveryStatusHasItsRow) {
    const std::string header = read_text(fs::path(NORUK_SOURCE_DIR) / "common/exitstatus.h");
    const std::size_t open = header.find("enum class ExitStatus");
    ASSERT_NE(open, std::string::npos);
    const std::string body = header.substr(open, header.find("};", open) - open);
    const std::regex enumerator(R"((\w+) = (-?\d+),)");
    std::map<std::string, int> declared;
    for (auto m = std::sregex_iterator(body.begin(), body.end(), enumerator);
         m != std::sregex_iterator(); ++m) {
        declared[(*m)[1]] = std::stoi((*m)[2]);
    }
    std::map<std::string, int> rows;
    for (const ExitStatusRow& row : EXIT_STATUSES) {
        rows[row.name] = exit_code(row.status);
    }
    EXPECT_EQ(rows, declared);
}

// The users' table (docs/running.md) lists every code, with the status a shell sees for a
// negative one, and no code that the table does not have.
TEST(ExitStatusTable, UsersTableListsEveryCode) {
    const std::string readme = read_text(fs::path(NORUK_SOURCE_DIR) / "docs" / "running.md");
    const std::size_t section = readme.find("\n## Exit statuses\n");
    ASSERT_NE(section, std::string::npos) << "docs/running.md has no section on exit statuses";
    const std::size_t end = readme.find("\n#", section + 1);
    const std::string text = readme.substr(section, end - section);
    const std::regex row(R"(\n\| (-?\d+)(?: \((\d+)\))? \| [^|\n]+ \|)");
    std::set<int> documented;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), row); m != std::sregex_iterator();
         ++m) {
        const int code = std::stoi((*m)[1]);
        documented.insert(code);
        if (code < 0) {
            ASSERT_TRUE((*m)[2].matched) << "code " << code << " without the status seen";
            EXPECT_EQ(std::stoi((*m)[2]), code & 0xFF) << "code " << code;
        }
    }
    std::set<int> codes;
    for (const ExitStatusRow& row : EXIT_STATUSES) {
        codes.insert(exit_code(row.status));
    }
    EXPECT_EQ(documented, codes);
}

// ---- The callers ----

// A status made from a number would pass the compiler's check: only the table makes statuses.
TEST(ExitCallers, NoStatusIsMadeFromANumber) {
    const std::vector<Finding> found = find_in_sources(std::regex(
        R"((static_cast|reinterpret_cast|bit_cast)\s*<\s*ExitStatus\s*>|ExitStatus\s*[({])"));
    EXPECT_TRUE(found.empty()) << listed(found);
}

// The process ends in noruk_exit alone (which flushes the logs and removes half-written files),
// and in the window's notice of an ending that noruk_exit handed over with its code.
TEST(ExitCallers, EveryEndGoesThroughNorukExit) {
    const std::vector<Finding> found = find_in_sources(
        std::regex(R"((^|[^A-Za-z0-9_])(std\s*::\s*|::)?)"
                   R"((_exit|_Exit|exit|abort|quick_exit|terminate)\s*\(|\bthrow\b)"));
    std::vector<Finding> unexpected;
    for (const Finding& f : found) {
        if (f.file != "common/log.cpp" && f.file != "ui/wx/wxapp.cpp") {
            unexpected.push_back(f);
        }
    }
    EXPECT_TRUE(unexpected.empty()) << listed(unexpected);
    EXPECT_EQ(found.size() - unexpected.size(), 2u) << listed(found);
}

// Success is the status of the ends that the user asks for and of a batch run that ran its
// steps: step A of F 2, File > Exit (the end dialog and the window's own end), the batch
// program's options and the batch status of a completed sequence. Any other `done` would be an
// ending that a script reads as success; a new one must be added here, with its reason.
TEST(ExitCallers, OnlyTheEndsAskedForAreDone) {
    const std::map<std::string, int> allowed = {
        {"setup/startup.cpp", 2},    // step A; batch_exit_status of a completed sequence
        {"ui/enddialog.cpp", 2},     // File > Exit: quit, and quit when no results are written
        {"ui/wx/wxapp.cpp", 1},      // the window's event loop has ended
        {"apps/noruk_batch.cpp", 3}, // --help, --version, and the start of the option status
        {"common/exitstatus.h", 1},  // the row of the table
    };
    std::map<std::string, int> uses;
    for (const Finding& f : find_in_sources(std::regex(R"(ExitStatus\s*::\s*done\b)"))) {
        uses[f.file]++;
    }
    EXPECT_EQ(uses, allowed);
}

} // namespace
