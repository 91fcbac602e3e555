// The log, the process end and the files that appear whole or not at all.
#include "common/atomicfile.h"
#include "common/exitstatus.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

TEST(Log, TruncateThenAppendWholeMessages) {
    ProjectDir project;
    write_file("boogie", "old run\n");
    ASSERT_TRUE(boogie_truncate());
    EXPECT_EQ(read_file("boogie"), "");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; t++) {
        writers.emplace_back([t] {
            for (int n = 0; n < 200; n++) {
                boogie_printf("writer %d line %d of a message that is long enough\n", t, n);
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    // Every line is whole: no message was split by another thread's.
    std::string log = read_file("boogie");
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(log.compare(start, 7, "writer "), 0);
        EXPECT_NE(log.substr(start, end - start).find("long enough"), std::string::npos);
        start = end + 1;
        lines++;
    }
    EXPECT_EQ(lines, 800u);
}

TEST(Log, UnavailableLogIsReported) {
    ProjectDir project;
    std::filesystem::create_directory("boogie");
    EXPECT_FALSE(boogie_available());
    EXPECT_FALSE(boogie_printf("lost\n"));
    EXPECT_EXIT(boogie_open_failure(),
                ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)), "");
    // Every routine that reports asks for the log the same way, and ends the same way.
    EXPECT_EXIT(require_boogie(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
    std::filesystem::remove("boogie");
    require_boogie();
    EXPECT_TRUE(boogie_available());
}

TEST(ProcessEnd, NegativeCodesReachTheParentAsAByteAndTheLastMessageGoesToStderr) {
    ProjectDir project;
    EXPECT_EXIT(
        {
            boogie_printf("Error, something specific\n");
            noruk_exit(ExitStatus::project_data);
        },
        ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)),
        "Error, something specific");
    EXPECT_EXIT(noruk_exit(ExitStatus::initial_velocity),
                ::testing::ExitedWithCode(shell_status(ExitStatus::initial_velocity)), "");
}

// A failure that leaves no log message (here the log itself cannot be opened) is still named
// on standard error, through the status line; a logged error carries the status line too.
TEST(ProcessEnd, StandardErrorNamesTheStatusLine) {
    ProjectDir project;
    EXPECT_EXIT(
        {
            set_statustext("%s", LOG_OPEN_ERROR);
            noruk_exit(ExitStatus::file_access);
        },
        ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
        "^noruk: exit -3 \\(status: cannot open file 'boogie' \\)\n$");
    EXPECT_EXIT(
        {
            set_statustext(" Reading data file    ");
            boogie_printf("Error for F 20 in control\n");
            noruk_exit(ExitStatus::input);
        },
        ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
        "^noruk: exit 1 \\(status:  Reading data file    \\): Error for F 20 in control\n$");
}

// The status line of a step that has ended is not the cause of a later ending: a step that
// begins marks it stale, and the end of the process then names only the log message.
TEST(ProcessEnd, StatusOfAnEarlierStepIsNotShown) {
    ProjectDir project;
    EXPECT_EXIT(
        {
            set_statustext("Initiation terminated ok");
            statustext_stale();
            boogie_printf("Error, negative active layer thickness\n");
            noruk_exit(ExitStatus::negative_layer);
        },
        ::testing::ExitedWithCode(shell_status(ExitStatus::negative_layer)),
        "^noruk: exit -44: Error, negative active layer thickness\n$");
    EXPECT_EXIT(
        {
            set_statustext("Initiation terminated ok");
            statustext_stale();
            set_statustext("Time, 20.000000 sec.");
            boogie_printf("Error, negative active layer thickness\n");
            noruk_exit(ExitStatus::negative_layer);
        },
        ::testing::ExitedWithCode(shell_status(ExitStatus::negative_layer)),
        "^noruk: exit -44 \\(status: Time, 20.000000 sec.\\): Error, negative active layer "
        "thickness\n$");
}

// The status of a step that ended well is shown as the status line but never beside the cause
// of a later ending, even when no step began in between (the G 7 balance checked after the
// initial flow): a failure shown with "terminated ok" would read as a success.
TEST(ProcessEnd, StatusOfAStepThatEndedWellIsNotShown) {
    ProjectDir project;
    EXPECT_EXIT(
        {
            set_statustext_done("Initiation terminated ok");
            if (get_statustext() != "Initiation terminated ok") {
                noruk_exit(ExitStatus::internal);
            }
            boogie_printf("Error in continuity, IO\n");
            noruk_exit(ExitStatus::input);
        },
        ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
        "^noruk: exit 1: Error in continuity, IO\n$");
}

// A failed calculation is kept as the log names it, the first one until the flag is cleared.
TEST(CalculationFailure, KeepsTheFirstFailureAsTheLogHasIt) {
    ProjectDir project;
    boogie_truncate();
    clear_calculation_failure();
    EXPECT_EQ(calculation_failure(), "");
    EXPECT_TRUE(calculation_failed("Error in continuity-ssimple\nFluxes: %.1f %.1f %.1f\n", 1500.0,
                                   -1500.0, 0.0));
    EXPECT_EQ(abortflag, 1);
    EXPECT_TRUE(calculation_failed("Solution diverged\n"));
    EXPECT_EQ(calculation_failure(), "Error in continuity-ssimple; Fluxes: 1500.0 -1500.0 0.0");
    EXPECT_EQ(read_file("boogie"),
              "Error in continuity-ssimple\nFluxes: 1500.0 -1500.0 0.0\nSolution diverged\n");
    clear_calculation_failure();
    EXPECT_EQ(abortflag, 0);
    EXPECT_EQ(calculation_failure(), "");
}

TEST(StatusText, IsCutToItsSize) {
    std::string longtext(300, 'a');
    set_statustext("%s", longtext.c_str());
    set_steptext("%s", longtext.c_str());
    EXPECT_EQ(get_statustext().size(), STATUSTEXT_SIZE - 1);
    EXPECT_EQ(get_steptext().size(), STEPTEXT_SIZE - 1);
}

TEST(AtomicFile, ReplacesTheTargetOnlyWhenComplete) {
    ProjectDir project;
    write_file("result", "previous\n");
    {
        AtomicFile file("result");
        ASSERT_TRUE(file.is_open());
        std::fprintf(file.get(), "half of a new file");
        // abandoned by the destructor
    }
    EXPECT_EQ(read_file("result"), "previous\n");
    {
        AtomicFile file("result");
        std::fprintf(file.get(), "new\n");
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(read_file("result"), "new\n");
    // No temporary file is left behind.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        (void)entry;
        entries++;
    }
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, ProcessEndingInsideAWriteKeepsThePreviousFile) {
    ProjectDir project;
    write_file("result", "previous\n");
    EXPECT_EXIT(
        {
            AtomicFile file("result");
            std::fprintf(file.get(), "half");
            noruk_exit(ExitStatus::file_access);
        },
        ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)), "");
    EXPECT_EQ(read_file("result"), "previous\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(TextFile, WindowsLineEndsReadAsUnixLineEnds) {
    ProjectDir project;
    write_file("input", "1 2\r\nthree\r\nlone\rcarriage\r\n");
    FILE* in = open_text("input");
    ASSERT_NE(in, nullptr);
    std::string text;
    int c = 0;
    while ((c = std::fgetc(in)) != EOF) {
        text += static_cast<char>(c);
    }
    EXPECT_EQ(text, "1 2\nthree\nlone\rcarriage\n");
    std::fclose(in);
    EXPECT_EQ(open_text("missing"), nullptr);
}

TEST(TextFile, LineOfTheReadPosition) {
    ProjectDir project;
    write_file("input", "a\r\nb\r\nc 42\r\n");
    FILE* in = open_text("input");
    char word[8];
    EXPECT_EQ(text_line(in), 1);
    std::fscanf(in, "%7s %7s", word, word);
    EXPECT_EQ(text_line(in), 2);
    int value = 0;
    std::fscanf(in, "%7s %d", word, &value);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(text_line(in), 3);
    std::fclose(in);
}

TEST(AtomicFile, TwoWritersOfOneFileTakeTurns) {
    ProjectDir project;
    auto writer = [](char fill) {
        for (int round = 0; round < 20; round++) {
            AtomicFile file("result");
            for (int line = 0; line < 2000; line++) {
                std::fprintf(file.get(), "%c%c%c%c\n", fill, fill, fill, fill);
            }
            EXPECT_TRUE(file.commit());
        }
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    first.join();
    second.join();
    // The file is the whole text of one writer, never a mixture.
    std::string text = read_file("result");
    ASSERT_EQ(text.size(), 2000u * 5u);
    EXPECT_EQ(text.find(text[0] == 'a' ? 'b' : 'a'), std::string::npos);
}
