// What noruk-batch tells a user where it did something that was not asked for, or ended short of
// its goal without failing: one line on standard error and the same line in the log, with the
// run's answers, files and exit status unchanged. Every case runs the program as a user does.
#include "common/exitstatus.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::string EXAMPLE = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The straight example channel (21 cross-sections of 7 points, 3 m wide) with its own G 1 and
// G 7 lines, a few iterations and no results step unless the lines ask for one.
std::string channel_control(const std::string& lines) {
    return "G 3 0.0 10.0 30.0 55.0 80.0 100.0\n"
           "W 1 40.0 1.5 1.0\n"
           "K 2 0 1\n"
           "K 3 0.9 0.9 0.9 0.2 0.9 0.7\n"
           "K 4 1 1 1 2 1 1\n"
           "K 5 0 0 0 7 0 0\n"
           "F 59 2\n" +
           lines;
}

// The line said on standard error and, the same, in the log.
void expect_said(const std::string& said) {
    EXPECT_TRUE(holds(read_file("stderr.txt"), said)) << read_file("stderr.txt");
    EXPECT_TRUE(log_holds(said)) << said;
}

const std::string CHANNEL_G1 = "G 1 21 7 6 1\n"
                               "W 2 3 1 11 21\n"
                               "G 7 0 1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n"
                               "G 7 1 -1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n";

} // namespace

// A steady run that stops at K 1 without meeting F 211 ends as it always did (status 0,
// results written) and says that it did not converge, with the iterations and the largest
// residual and its equation by name.
TEST(NorukBatchNotices, IterationLimitWithoutConvergenceIsSaid) {
    ProjectDir project;
    write_file("control", read_file(EXAMPLE + "control") + "K 1 10 10000\n");
    write_file("koordina", read_file(EXAMPLE + "koordina"));
    EXPECT_EQ(run_noruk_batch(), 0);
    EXPECT_TRUE(file_exists("result"));
    const std::string error = read_file("stderr.txt");
    EXPECT_TRUE(holds(error, "Not converged: the iteration limit of K 1 ended the run after 10 "
                             "iterations, largest residual "))
        << error;
    bool named = false;
    for (const char* name : {"u", "v", "w", "p'", "k", "epsilon"}) {
        named = named || holds(error, std::string("for eq: ") + name + " (F 211");
    }
    EXPECT_TRUE(named) << error;
    EXPECT_TRUE(log_holds("Not converged: the iteration limit of K 1 ended the run after 10"));
}

// A koordina made for another grid is refused at its first point beyond G 1, named by line and
// index; the file that fits says nothing.
TEST(NorukBatchNotices, KoordinaThatDoesNotFitTheGridIsRefused) {
    struct Case {
        const char* lines;
        const char* said;
    };
    const Case cases[] = {
        // One cross-section fewer than the file: its last section (7 records) would be dropped.
        {"G 1 20 7 6 1\nW 2 3 1 11 20\nG 7 0 1 2 7 2 6 0 0 1.5 0 0 0\nG 7 1 -1 2 7 2 6 0 0 1.5 0 0 "
         "0\n",
         "koordina, line 141: value 21 must lie within 1..20 (i, the cross-sections of the grid "
         "of G 1)"},
        // One point fewer per section: the 7th point of each of the 21 sections (a 2.5 m
        // channel instead of 3 m).
        {"G 1 21 6 6 1\nW 2 3 1 11 21\nG 7 0 1 2 6 2 6 0 0 1.5 0 0 0\nG 7 1 -1 2 6 2 6 0 0 1.5 0 0 "
         "0\n",
         "koordina, line 7: value 7 must lie within 1..6 (j, the points of a cross-section of G "
         "1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ProjectDir project;
        write_file("control", channel_control(c.lines));
        write_file("koordina", read_file(EXAMPLE + "koordina"));
        EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::project_data));
        EXPECT_TRUE(holds(read_file("stderr.txt"), c.said)) << read_file("stderr.txt");
        EXPECT_TRUE(log_holds(c.said));
    }
    // The file that fits says nothing.
    ProjectDir project;
    write_file("control", channel_control(CHANNEL_G1));
    write_file("koordina", read_file(EXAMPLE + "koordina"));
    EXPECT_EQ(run_noruk_batch(), 0);
    EXPECT_EQ(read_file("stderr.txt"), "");
}

// A project with its control file but without koordina is computed on the flat first grid;
// the user is told so. A directory without either file is a new project and says nothing.
TEST(NorukBatchNotices, FlatGridWrittenBesideAControlIsSaid) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nG 3 0 33.3 66.7 100\nW 1 50 1.0 1.0\nW 2 2 1 4\n");
    EXPECT_EQ(run_noruk_batch(), 0);
    EXPECT_TRUE(file_exists("koordina"));
    const std::string said = "koordina: no grid file beside control; wrote the flat first grid "
                             "(4 cross-sections of 4 points";
    EXPECT_TRUE(holds(read_file("stderr.txt"), said)) << read_file("stderr.txt");
    EXPECT_TRUE(log_holds(said));
}

// Options print and return before anything is read or written; an unknown one is refused with
// the usage and status 2.
TEST(NorukBatchNotices, OptionsTouchNoFile) {
    struct Case {
        const char* argument;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {" --help", 0, "usage: noruk-batch", ""},
        {" --version", 0, "noruk-batch ", ""},
        {" --run", 2, "", "noruk-batch: unknown option '--run'\nusage: noruk-batch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ProjectDir project;
        std::filesystem::create_directory("out");
        // The output files live in a subdirectory so that the project directory stays empty.
        const int status = run_command(std::string(NORUK_BATCH_EXE) + c.argument +
                                       " > out/stdout.txt 2> out/stderr.txt");
        EXPECT_EQ(status, c.status);
        for (const char* name : {"control", "koordina", "boogie"}) {
            EXPECT_FALSE(file_exists(name)) << name;
        }
        const std::string out = read_file("out/stdout.txt");
        const std::string err = read_file("out/stderr.txt");
        EXPECT_TRUE(holds(out, c.out)) << out;
        EXPECT_TRUE(holds(err, c.err)) << err;
        if (c.status == 0) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(out, "");
        }
    }
}

// F 2 reads its characters whatever they mean: capitals of a comment behind the step letters
// are steps. The reading stays; the user is warned with the steps that run. Lower-case text
// (the bundled example's comment) and plain letters say nothing.
TEST(NorukBatchNotices, CapitalsBehindTheStepLettersAreWarnedOf) {
    struct Case {
        const char* f2;
        const char* said; // empty: no warning
    };
    const Case cases[] = {
        {"F 2 WM # W=flow M=write\n", "the steps run are \"WMW\""},
        {"F 2 WM Solve and write\n", "the steps run are \"WMS\""},
        {"F 2  WM             run choice: water flow, then write results\n", ""},
        {"F 2 WM\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f2);
        ProjectDir project;
        write_file("control", "G 1 4 4 4 1\nG 3 0 33.3 66.7 100\nW 1 50 1.0 1.0\nW 2 2 1 4\n"
                              "K 1 2 10000\n" +
                                  std::string(c.f2));
        EXPECT_EQ(run_noruk_batch(), 0);
        const std::string error = read_file("stderr.txt");
        if (*c.said == '\0') {
            EXPECT_FALSE(holds(error, "Warning: F 2")) << error;
            continue;
        }
        EXPECT_TRUE(holds(error, "noruk: Warning: F 2 in control (line 6): ")) << error;
        EXPECT_TRUE(holds(error, c.said)) << error;
        EXPECT_TRUE(log_holds(c.said));
    }
}

// An input error of a data set that a capital in a comment started carries the hint; one of a
// data set written as such does not.
TEST(NorukBatchNotices, DataSetStartedInsideALineGetsTheCommentHint) {
    struct Case {
        const char* line;
        const char* message;
        bool hint;
    };
    const Case cases[] = {
        {"W 1 40.0 1.5 1.0  Manning-Strickler\n",
         "Input error for S in control: incorrect first "
         "integer",
         true},
        {"bed roughness F 16 20.0\n", "Error for F 16 in control", true},
        {"F 20 -1\n", "Error for F 20 in control", false},
    };
    const std::string hint = "a capital letter in a comment starts a data set";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ProjectDir project;
        write_file("control",
                   "G 1 4 4 4 1\nG 3 0 33.3 66.7 100\nW 2 2 1 4\n" + std::string(c.line));
        EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::input));
        const std::string error = read_file("stderr.txt");
        EXPECT_TRUE(holds(error, c.message)) << error;
        EXPECT_EQ(holds(error, hint), c.hint) << error;
        EXPECT_EQ(log_holds(hint), c.hint);
    }
}

// A G 7 inflow through a bank that K 2 makes a wall is named with its control line and the
// wall before the flow is computed; with the W 4 opening it names nothing and the side inflow
// enters.
TEST(NorukBatchNotices, SurfaceOnAWallIsNamedAtSetUp) {
    const std::string lines = "G 1 21 7 6 1\n"
                              "W 2 3 1 11 21\n"
                              "G 7 0 1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n"
                              "G 7 0 2 5 7 2 6 0 0 0.3 0.0 0.0 0.0\n"
                              "G 7 1 -1 2 7 2 6 0 0 1.8 0.0 0.0 0.0\n"
                              "K 1 2 10000\n";
    {
        ProjectDir project;
        write_file("control", channel_control(lines));
        write_file("koordina", read_file(EXAMPLE + "koordina"));
        run_noruk_batch();
        const std::string said =
            "Error in G 7 (control, line 11): the inflow surface on side 2 lies on the bank at "
            "j = 2, a wall by K 2 at 15 of its 15 faces, where no water passes; open the wall "
            "with \"W 4 2 0 2 5 7 2 6\"";
        EXPECT_TRUE(holds(read_file("stderr.txt"), said)) << read_file("stderr.txt");
        EXPECT_TRUE(log_holds(said));
    }
    ProjectDir project;
    write_file("control", channel_control(lines + "W 4 2 0 2 5 7 2 6\n"));
    write_file("koordina", read_file(EXAMPLE + "koordina"));
    run_noruk_batch();
    EXPECT_FALSE(holds(read_file("stderr.txt"), "Error in G 7")) << read_file("stderr.txt");
}

// The same in timei: a record started by the capital of a comment word is named as such.
TEST(NorukBatchNotices, TimeiRecordStartedByACommentWordGetsTheHint) {
    struct Case {
        const char* timei;
        bool hint;
    };
    const Case cases[] = {
        {"Inflow concentrations of the tracer\nM 0 2.0 1.0\n", true},
        {"I -1.0 0 0 0 0\n", false},
    };
    const std::string hint = "timei, line 1: the record starts at the capital I of a word";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timei);
        ProjectDir project;
        write_file("control", "G 1 4 4 4 1\nG 3 0 33.3 66.7 100\nW 1 50 1.0 1.0\nW 2 2 1 4\n"
                              "F 17 1.0\nF 2 W\n");
        write_file("timei", c.timei);
        EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::ended_early));
        EXPECT_EQ(holds(read_file("stderr.txt"), hint), c.hint) << read_file("stderr.txt");
        EXPECT_EQ(log_holds(hint), c.hint);
    }
}

// A data-set number that its letter does not know (as a rule a typing error in a real data set)
// starts nothing: its values are free text. The run goes on as it would without the line and
// says that the line was ignored.
TEST(NorukBatchNotices, UnknownDataSetIsSaidToBeIgnored) {
    for (const char* line : {"F 999 3", "F 29 3", "G 22 1 2 3", "K 13 1 2", "P 9 1", "W 8 2"}) {
        SCOPED_TRACE(line);
        ProjectDir project;
        copy_example("channel", std::string("K 1 2 10000\n") + line);
        // The example has 16 lines; K 1 is replaced where it stands, the data set is added.
        ASSERT_EQ(lines_of(read_file("control")).size(), 17u);
        EXPECT_EQ(run_noruk_batch(), 0);
        const std::string said = std::string("Warning: ") +
                                 std::string(line).substr(0, std::string(line).find(' ', 2)) +
                                 " in control (line 17) is no data set: ignored, and what follows "
                                 "it is read as free text";
        expect_said(said);
        EXPECT_TRUE(file_exists("result"));
    }
}

// F 2 in lower case (or with its letters beyond the ten characters carried out) runs no step
// and writes no result: the run says so.
TEST(NorukBatchNotices, StepLettersThatRunNothingAreSaid) {
    struct Case {
        const char* line;
        const char* shown;
    };
    const Case cases[] = {
        {"F 2  wm", "  wm"},
        {"F 2           WM", "          "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ProjectDir project;
        copy_example("channel", std::string("K 1 2 10000\n") + c.line);
        EXPECT_EQ(run_noruk_batch(), 0);
        const std::string said = std::string("Warning: F 2 in control (line 13): no step letter "
                                             "among the ten characters \"") +
                                 c.shown + "\" behind the number, so no step is run";
        expect_said(said);
        EXPECT_FALSE(file_exists("result"));
    }
}

// The type of a G 7 record gives the direction of the flow and its discharge the size: a
// negative inflow discharge is taken as its size into the grid, and the run says so at set-up.
// At the downstream end the sign reverses the flow: an outflow given as negative lets water in
// there, which the run says too (with both negative the first iteration fails, see
// NorukBatch.ContinuityFailureIsNamedWithItsFluxes).
TEST(NorukBatchNotices, NegativeDischargeIsSaidAtSetUp) {
    const std::string inflow = "G 7 0 1 2 7 2 6 0 0 ";
    const std::string outflow = "G 7 1 -1 2 7 2 6 0 0 ";
    struct Case {
        bool inflownegative;
        bool outflownegative;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.inflownegative ? "inflow" : "outflow");
        ProjectDir project;
        std::string control = read_file(EXAMPLE + "control");
        for (const std::string& surface : {inflow, outflow}) {
            const bool negative = surface == inflow ? c.inflownegative : c.outflownegative;
            if (negative) {
                control.replace(control.find(surface + "1.5"), surface.size() + 3,
                                surface + "-1.5");
            }
        }
        write_file("control", control + "K 1 2 10000\n");
        write_file("koordina", read_file(EXAMPLE + "koordina"));
        run_noruk_batch();
        const std::string said =
            c.inflownegative
                ? "Warning: G 7 (control, line 4): the inflow surface on side 1 has the discharge "
                  "-1.5 m3/s; it is taken as 1.5 m3/s into the grid: the type (0 inflow, 1 "
                  "outflow) gives the direction, the discharge only its size"
                : "Warning: G 7 (control, line 5): the outflow surface on side -1 (the downstream "
                  "end) has the discharge -1.5 m3/s; a negative discharge there reverses the "
                  "flow, so 1.5 m3/s enters the grid there";
        expect_said(said);
        if (c.inflownegative) {
            // The inflow carries 1.5 m3/s (1500 kg/s) into the grid through the upstream end.
            const ResultFile result = read_result_file();
            double inflowflux = 0.0;
            for (int j = 2; j <= 7; j++) {
                for (int k = 2; k <= 6; k++) {
                    inflowflux += result.at(1, j, k, RES_F1);
                }
            }
            EXPECT_NEAR(inflowflux, 1500.0, 1e-6 * 1500.0);
        }
    }
}

// A surface on the bank at j = ynumber is named with the number of that bank.
TEST(NorukBatchNotices, SurfaceOnTheFarBankNamesItsIndex) {
    ProjectDir project;
    write_file("control", channel_control("G 1 21 7 6 1\n"
                                          "W 2 3 1 11 21\n"
                                          "G 7 0 1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n"
                                          "G 7 0 -2 5 7 2 6 0 0 0.3 0.0 0.0 0.0\n"
                                          "G 7 1 -1 2 7 2 6 0 0 1.8 0.0 0.0 0.0\n"
                                          "K 1 2 10000\n"));
    write_file("koordina", read_file(EXAMPLE + "koordina"));
    run_noruk_batch();
    const std::string said =
        "Error in G 7 (control, line 11): the inflow surface on side -2 lies on the bank at "
        "j = 7, a wall by K 2 at 15 of its 15 faces, where no water passes; open the wall with "
        "\"W 4 2 0 7 5 7 2 6\"";
    expect_said(said);
}
