// The script that makes the meandering river of examples/meander from its survey: run into a
// fresh directory, it writes the project that is bundled, file for file and byte for byte, so
// that the example can always be made again, at other sizes too, from the script alone.
#include "support/project.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string EXAMPLE = std::string(NORUK_SOURCE_DIR) + "/examples/meander/";

// The values of the data set `key` ("K 3") in a control text: the words after the key up to
// the first that is no number (the comment); empty when the text has no such line.
std::vector<std::string> values_of(const std::string& control, const std::string& key) {
    for (const std::string& line : lines_of(control)) {
        if (line.rfind(key + " ", 0) != 0) {
            continue;
        }
        std::istringstream words(line.substr(key.size()));
        std::vector<std::string> values;
        std::string word;
        while (words >> word && word.find_first_not_of("0123456789.-+eE") == std::string::npos) {
            values.push_back(word);
        }
        return values;
    }
    return {};
}

} // namespace

// The river's settings that the script writes (under-relaxation, solver calls, block correction,
// sweeps) are also held to those of the three-dimensional example channel, which carries the
// settings for a fast converged answer.
TEST(MeanderScript, WritesTheBundledProject) {
    ProjectDir project;
    ASSERT_EQ(run_command("python3 " + EXAMPLE + "make_meander.py --out made > made.txt 2>&1"), 0)
        << read_file("made.txt");
    for (const char* name : {"control", "koordina", "geodata"}) {
        const std::string made = read_file(std::string("made/") + name);
        EXPECT_FALSE(made.empty()) << name;
        EXPECT_TRUE(made == read_file(EXAMPLE + name))
            << name << " differs from examples/meander/" << name;
    }
    const std::string made = read_file("made/control");
    const std::string channel =
        read_file(std::string(NORUK_SOURCE_DIR) + "/examples/channel/control");
    for (const char* key : {"K 3", "K 4", "K 5", "F 59"}) {
        EXPECT_FALSE(values_of(channel, key).empty()) << key;
        EXPECT_EQ(values_of(made, key), values_of(channel, key)) << key;
    }
}
