// The input reference docs/input.md against the program's own tables, so that it cannot fall
// behind them: every data set that a bundled example uses, every data set that control.new
// writes from the parameters, and every G 24 letter that the results writer names has its
// entry.
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "results/results.h"
#include "setup/controlfile.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace {

const std::string SOURCE = NORUK_SOURCE_DIR;

std::string reference() {
    return read_file(SOURCE + "/docs/input.md");
}

// The data sets of a control text, found by the reader's rule: a key capital starts a data set,
// F, G, K, P and W with their number; the characters of F 2, F 7 and T are not keys.
std::set<std::string> datasets_of(const std::string& text) {
    std::set<std::string> found;
    for (std::size_t n = 0; n < text.size(); n++) {
        const char c = text[n];
        if (std::strchr("FGHIKLNPQSTW", c) == nullptr || c == '\0') {
            continue;
        }
        if (std::strchr("FGKPW", c) == nullptr) {
            found.insert(std::string(1, c));
            if (c == 'T') {
                n = text.find('\n', n); // the title
                if (n == std::string::npos) {
                    break;
                }
            }
            continue;
        }
        std::size_t m = n + 1;
        while (m < text.size() && text[m] == ' ') {
            m++;
        }
        std::size_t digits = m;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
            digits++;
        }
        if (digits == m) {
            continue;
        }
        const std::string number = text.substr(m, digits - m);
        found.insert(std::string(1, c) + " " + number);
        n = digits - 1;
        if (c == 'F' && (number == "2" || number == "7")) {
            n += 10; // the step and option letters
        }
    }
    return found;
}

// The text of the reference with every line end and run of blanks made one blank, so that a
// quotation broken over two lines is found whole.
std::string flowing(const std::string& text) {
    std::string flat;
    for (char c : text) {
        const char blank = c == '\n' ? ' ' : c;
        if (!(blank == ' ' && !flat.empty() && flat.back() == ' ')) {
            flat += blank;
        }
    }
    return flat;
}

// An entry of the reference: the data set in bold, as its paragraph starts.
bool has_entry(const std::string& text, const std::string& dataset) {
    return text.find("**" + dataset + "**") != std::string::npos;
}

} // namespace

TEST(InputReference, CoversEveryDataSetOfTheExamples) {
    const std::string text = reference();
    int examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SOURCE + "/examples")) {
        const std::filesystem::path control = entry.path() / "control";
        if (!std::filesystem::exists(control)) {
            continue;
        }
        examples++;
        for (const std::string& dataset : datasets_of(read_file(control.string()))) {
            EXPECT_TRUE(has_entry(text, dataset)) << dataset << " of " << control;
        }
    }
    EXPECT_GE(examples, 4);
}

TEST(InputReference, CoversEveryDataSetThatControlNewWrites) {
    const std::string text = reference();
    for (char key : std::string("FGKPW")) {
        for (int number = 0; number <= 400; number++) {
            if (writecontrol_writes(key, number)) {
                const std::string dataset = std::string(1, key) + " " + std::to_string(number);
                EXPECT_TRUE(has_entry(text, dataset)) << dataset;
            }
        }
    }
    for (char key : std::string("HILNQST")) {
        if (writecontrol_writes(key, -1)) {
            EXPECT_TRUE(has_entry(text, std::string(1, key))) << key;
        }
    }
    // The data sets a river project uses beyond those.
    for (const char* dataset : {"G 17", "G 18", "G 24", "F 24", "F 52", "F 59", "F 206", "F 211",
                                "P 10", "Q", "N", "B", "I", "K 1"}) {
        EXPECT_TRUE(has_entry(text, dataset)) << dataset;
    }
}

TEST(InputReference, CoversEveryOutputLetter) {
    const std::string text = reference();
    int letters = 0;
    for (int c = 0; c < 128; c++) {
        if (!std::isalpha(c)) {
            continue;
        }
        const std::string name = outputname(static_cast<char>(c), 1, 1, NameStyle::vtk);
        if (name.rfind("Error", 0) == 0) {
            continue; // no output variable of that letter
        }
        letters++;
        EXPECT_NE(text.find("| " + std::string(1, static_cast<char>(c)) + " | "), std::string::npos)
            << static_cast<char>(c) << " " << name;
    }
    EXPECT_GT(letters, 20);
}

// The README links the reference.
TEST(InputReference, IsLinkedFromTheReadme) {
    EXPECT_NE(read_file(SOURCE + "/README.md").find("docs/input.md"), std::string::npos);
}

// The messages of the control-file reader that the reference quotes are the reader's own: the
// refusal of a value that cannot be read whole (the whole block, as the log has it) and the
// notice of a data-set number that no data set has.
TEST(InputReference, QuotesTheMessagesOfTheReader) {
    const std::string text = reference();
    const std::size_t block = text.find("```\nInput error for W 1 in control\n");
    ASSERT_NE(block, std::string::npos);
    const std::size_t end = text.find("```", block + 3);
    const std::string quoted = text.substr(block + 4, end - block - 4);
    {
        ProjectDir project;
        // W 1 with its decimal comma on line 6, as the quotation has it.
        write_control_project("G 1 5 5 5 1\n\n\n\n\nW 1 40.0 1,5 1.0\n");
        EXPECT_EXIT(kread(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)), "");
        EXPECT_NE(read_file("boogie").find(quoted), std::string::npos) << quoted;
    }
    const std::string flat = flowing(text);
    const std::string warning = "Warning: F 29 in control (line 12) is no data set: ignored, and "
                                "what follows it is read as free text";
    EXPECT_NE(flat.find("(\"" + warning + "\")"), std::string::npos);
    ProjectDir project;
    read_control_project("G 1 5 5 5 1\n" + repeat("\n", 10) + "F 29 3\n");
    EXPECT_TRUE(log_holds(warning + "\n"));
}

// The defaults of K 1 that the reference gives are those of the reader, and the K 1 line of the
// first control file is the one the program writes.
TEST(InputReference, GivesTheDefaultsOfK1) {
    const std::string flat = flowing(reference());
    control_defaults();
    EXPECT_NE(flat.find("Default (no K 1) " + std::to_string(MaxIter) + " " +
                        std::to_string(surfaceinterval) + ";"),
              std::string::npos);
    ProjectDir project;
    xnumber = ynumber = znumber = 4;
    nsizes = 1;
    makecontrol();
    std::string line;
    for (const std::string& written : lines_of(read_file("control"))) {
        if (written.rfind("K 1 ", 0) == 0) {
            line = written;
        }
    }
    ASSERT_FALSE(line.empty());
    EXPECT_NE(flat.find("the first control file that the program writes holds `" + line + "`"),
              std::string::npos)
        << line;
}
