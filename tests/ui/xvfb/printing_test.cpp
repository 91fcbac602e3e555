// Output of the real window: the print preview opens and closes, the print without a printer
// writes the picture as a one-page PDF, and Copy to clipboard offers the picture as SVG and PNG
// to other programs (asked through xclip, as a program that pastes would ask). The picture is
// the plan view of the computed channel flow with its contour lines.
#include "windowtest.h"

#include "common/control.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "support/project.h"
#include "ui/recordingdc.h"
#include "ui/wx/wxhost.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/prntbase.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
// The preview frame, while one is open.
wxPreviewFrame* previewframe() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(window)) {
            return frame;
        }
    }
    return nullptr;
}

// The plan view of the horizontal speed, once the batch driver has computed the flow.
void showplanview(WindowTest& test) {
    test.waitforbatch();
    test.menu(ID_VIEW_MAP);
    test.action("plot the horizontal speed", [&test] {
        plotvar = 'u';
        test.document().UpdateAllViews(nullptr);
    });
    test.settle();
}

// The standard output of a command run in a thread of its own, so that the window goes on
// answering the X server while the command asks it for the clipboard.
struct Command {
    std::string output;
    bool done = false;
};

void runcommand(WindowTest& test, const std::string& command, std::shared_ptr<Command> result) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    test.action("start: " + command, [command, result, finished] {
        std::thread([command, result, finished] {
            std::string text;
            if (FILE* pipe = popen(command.c_str(), "r")) {
                char buffer[4096];
                std::size_t read = 0;
                while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
                    text.append(buffer, read);
                }
                pclose(pipe);
            }
            result->output = text;
            finished->store(true);
        }).detach();
    });
    test.waitfor(
        "finished: " + command, [finished] { return finished->load(); }, 20.0);
}

// The stroked paths of an SVG picture by stroke colour: each path the list of its points,
// from the path commands M and L; a path with any other command is kept as an empty list.
std::multimap<std::string, std::vector<CPoint>> svgpaths(const std::string& svg) {
    std::multimap<std::string, std::vector<CPoint>> paths;
    const std::regex group(R"(<g [^>]*stroke:(#[0-9A-Fa-f]{6})[^>]*>([\s\S]*?)</g>)");
    const std::regex path(R"re(<path d="([^"]*)")re");
    const std::regex point(R"re(([A-Za-z])\s*(-?[0-9.]+)[ ,](-?[0-9.]+))re");
    for (auto g = std::sregex_iterator(svg.begin(), svg.end(), group); g != std::sregex_iterator();
         ++g) {
        const std::string colour = (*g)[1];
        const std::string body = (*g)[2];
        for (auto p = std::sregex_iterator(body.begin(), body.end(), path);
             p != std::sregex_iterator(); ++p) {
            const std::string d = (*p)[1];
            std::vector<CPoint> points;
            bool straight = d.find_first_not_of("ML0123456789.- ,") == std::string::npos;
            for (auto q = std::sregex_iterator(d.begin(), d.end(), point);
                 straight && q != std::sregex_iterator(); ++q) {
                points.push_back({std::stoi((*q)[2].str()), std::stoi((*q)[3].str())});
            }
            paths.emplace(colour, straight ? points : std::vector<CPoint>{});
        }
    }
    return paths;
}

// The words of a PDF page with their boxes in points (x to the right, y downward), as
// pdftotext finds them.
struct Word {
    std::string text;
    double left, top, right, bottom;
};

std::vector<Word> pdfwords(const std::string& pdf) {
    if (run_command("pdftotext -bbox " + pdf + " words.html") != 0) {
        return {};
    }
    const std::string html = read_file("words.html");
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" )re"
                          R"re(xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (auto w = std::sregex_iterator(html.begin(), html.end(), word); w != std::sregex_iterator();
         ++w) {
        words.push_back({(*w)[5].str(), std::stod((*w)[1].str()), std::stod((*w)[2].str()),
                         std::stod((*w)[3].str()), std::stod((*w)[4].str())});
    }
    return words;
}

const Word* findword(const std::vector<Word>& words, const std::string& text) {
    for (const Word& w : words) {
        if (w.text == text) {
            return &w;
        }
    }
    return nullptr;
}

std::string svgcolour(COLORREF colour) {
    char name[8];
    std::snprintf(name, sizeof name, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    return name;
}
} // namespace

// Print Preview opens the preview frame, which shows the printed page (the view's print hook
// has drawn it at the page's scale, within the page's margins); closing the frame ends the job
// and the window paints at its own scale again.
TEST(RealWindowOutput, PrintPreviewOpensAndCloses) {
    WindowTest test("channel");
    showplanview(test);
    test.menu(ID_FILE_PRINT_PREVIEW);
    test.waitfor(
        "the preview frame shows", [] { return previewframe() != nullptr; }, 20.0);
    // The page in the preview: the picture's coloured contour lines on the white page.
    auto ticks = std::make_shared<int>(0);
    test.waitfor(
        "the preview has painted", [ticks] { return ++*ticks > 10; }, 5.0);
    Canvas page;
    test.action("capture the preview", [&page] {
        wxWindow* shown = nullptr;
        for (wxWindow* child : previewframe()->GetChildren()) {
            if (dynamic_cast<wxPreviewCanvas*>(child) != nullptr) {
                shown = child;
            }
        }
        ASSERT_NE(shown, nullptr) << "the preview frame has no page canvas";
        capturewindow(shown, page);
    });
    test.action("close the preview", [] { previewframe()->Close(); });
    test.waitfor(
        "the preview frame is gone", [] { return previewframe() == nullptr; }, 20.0);
    bool enabled = false;
    test.action("the main window takes input again",
                [&] { enabled = dynamic_cast<wxWindow*>(test.frame().peer)->IsEnabled(); });
    test.settle();
    test.run();
    EXPECT_TRUE(enabled);
    EXPECT_EQ(printscale, 0.0);
    const auto iscoloured = [&page](int x, int y) {
        const COLORREF pixel = page.at(x, y);
        const int red = GetRValue(pixel);
        const int green = GetGValue(pixel);
        const int blue = GetBValue(pixel);
        return std::max({red, green, blue}) - std::min({red, green, blue}) > 40;
    };
    int coloured = 0;
    int top = page.height;
    int bottom = -1;
    for (int y = 0; y < page.height; y++) {
        for (int x = 0; x < page.width; x++) {
            if (iscoloured(x, y)) {
                coloured++;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GT(coloured, 50) << "the page shows no contour lines";
    // The picture keeps the page's margin: across its middle, the white paper runs from the
    // page's left edge to the picture's blue inflow boundary for 10 of the paper's 210 mm.
    const int middle = (top + bottom) / 2;
    int paperleft = -1;
    int paperright = -1;
    int inflow = -1;
    for (int x = 0; x < page.width; x++) {
        const COLORREF pixel = page.at(x, middle);
        if (pixel == RGB(255, 255, 255)) {
            paperleft = paperleft < 0 ? x : paperleft;
            paperright = x;
        }
        const bool blue = GetBValue(pixel) - std::max(GetRValue(pixel), GetGValue(pixel)) > 60;
        inflow = inflow < 0 && blue ? x : inflow;
    }
    ASSERT_GT(paperright, paperleft);
    EXPECT_NEAR(static_cast<double>(inflow - paperleft) / (paperright - paperleft), 10.0 / 210.0,
                0.01);
    EXPECT_EQ(test.dialogs, std::vector<std::string>{}) << "no dialog and no message";
}

// The print without dialog on a machine without a print service: the printout goes to a new
// PDF file in the project, named in the status text; it has one page with the picture on it.
TEST(RealWindowOutput, PrintWithoutPrinterWritesAPdf) {
    // No print service can be reached, whatever this machine has configured.
    setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    WindowTest test("channel");
    showplanview(test);
    // The print without dialog has no menu item: it comes as the command itself.
    test.action("print without dialog", [&test] { test.frame().OnCmdMsg(ID_FILE_PRINT_DIRECT); });
    test.waitfor(
        "the status text names the file",
        [] { return get_statustext().find("printout_00000.pdf") != std::string::npos; }, 30.0);
    test.run();
    EXPECT_EQ(get_statustext(), "no printer: printout written to 'printout_00000.pdf' ");
    EXPECT_EQ(printscale, 0.0);
    ASSERT_TRUE(file_exists("printout_00000.pdf"));
    ASSERT_EQ(run_command("pdfinfo printout_00000.pdf > pdfinfo.txt"), 0);
    const std::string info = read_file("pdfinfo.txt");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    // The labels print as large as the window shows them, not a pixel of a fine printer high:
    // the title and the scale bar's length are readable (at least 6 points) and stand clear of
    // each other.
    const std::vector<Word> words = pdfwords("printout_00000.pdf");
    const Word* title = findword(words, "Horiz.");
    const Word* bar = findword(words, "m");
    ASSERT_NE(title, nullptr) << "the title of the plan view";
    ASSERT_NE(bar, nullptr) << "the length of the scale bar";
    constexpr double READABLE = 6.0; // points
    EXPECT_GE(title->bottom - title->top, READABLE);
    EXPECT_GE(bar->bottom - bar->top, READABLE);
    EXPECT_LE(bar->bottom, title->top + 0.5) << "the scale bar's label runs into the title";
    // The page as a grey image at 50 pixels per inch: the outline, the contour lines and the
    // labels mark it; the picture fills the upper half of the page (its height is half the
    // page's), nothing lies in the lower part, and nothing in the margins (a printer prints
    // nothing at the paper's edge).
    ASSERT_EQ(run_command("pdftoppm -r 50 -gray -singlefile printout_00000.pdf page"), 0);
    const std::string page = read_file("page.pgm");
    std::istringstream header(page);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    header >> magic >> width >> height >> maximum;
    ASSERT_EQ(magic, "P5");
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    ASSERT_GE(page.size(), pixels);
    const int margin = static_cast<int>(8.0 / 25.4 * 50.0); // 8 mm in pixels
    int dark = 0;
    int darkbelow = 0;
    int darkmargin = 0;
    for (std::size_t n = page.size() - pixels; n < page.size(); n++) {
        const bool isdark = static_cast<unsigned char>(page[n]) < 250;
        dark += isdark ? 1 : 0;
        const int row = static_cast<int>((n - (page.size() - pixels)) / width);
        const int column = static_cast<int>((n - (page.size() - pixels)) % width);
        darkbelow += isdark && row > static_cast<int>(0.6 * height) ? 1 : 0;
        const bool inmargin =
            row < margin || row >= height - margin || column < margin || column >= width - margin;
        darkmargin += isdark && inmargin ? 1 : 0;
    }
    EXPECT_GT(dark, static_cast<int>(pixels / 1000)) << "a blank page";
    EXPECT_EQ(darkbelow, 0) << "the lower part of the page";
    EXPECT_EQ(darkmargin, 0) << "the margins of the page";
}

// Copy to clipboard: a program that pastes finds the picture as SVG and PNG. The SVG has the
// client size, and its contour lines are the straight polylines that the painter traces with
// clipboardcopy set, point for point (a curve would have been drawn as many short chords).
TEST(RealWindowOutput, ClipboardOffersSvgAndPng) {
    WindowTest test("channel");
    showplanview(test);
    RecordingDC straight;
    CRect client;
    test.action("the picture with straight contour lines", [&] {
        test.view().GetClientRect(&client);
        clipboardcopy = 1;
        test.view().paintmode(&straight);
        clipboardcopy = 0;
    });
    test.menu(ID_PRINT_CLIPBOARD);
    auto targets = std::make_shared<Command>();
    auto svg = std::make_shared<Command>();
    auto png = std::make_shared<Command>();
    auto ticks = std::make_shared<int>(0);
    test.waitfor(
        "the copy has run", [ticks] { return ++*ticks > 3; }, 5.0);
    runcommand(test, "xclip -selection clipboard -t TARGETS -o", targets);
    runcommand(test, "xclip -selection clipboard -t image/svg+xml -o", svg);
    runcommand(test, "xclip -selection clipboard -t image/png -o | head -c 8 | od -An -tx1", png);
    // Every target offered can be fetched: a line "target bytes" each.
    auto every = std::make_shared<Command>();
    runcommand(test,
               "for t in $(xclip -selection clipboard -t TARGETS -o); do "
               "printf '%s ' \"$t\"; xclip -selection clipboard -t \"$t\" -o 2>/dev/null | wc -c; "
               "done",
               every);
    test.run();

    {
        std::istringstream lines(every->output);
        std::string target;
        long bytes = 0;
        int fetched = 0;
        while (lines >> target >> bytes) {
            // Requests about the selection rather than its data: a clipboard manager's saving,
            // several targets at once, the time of the copy (an integer xclip does not print).
            if (target == "SAVE_TARGETS" || target == "MULTIPLE" || target == "TIMESTAMP") {
                continue;
            }
            EXPECT_GT(bytes, 0) << "target " << target << " offered but not delivered";
            fetched++;
        }
        EXPECT_GE(fetched, 3) << every->output;
    }

    EXPECT_NE(targets->output.find("image/svg+xml"), std::string::npos) << targets->output;
    EXPECT_NE(targets->output.find("image/png"), std::string::npos) << targets->output;
    EXPECT_NE(png->output.find("89 50 4e 47"), std::string::npos) << "PNG signature";

    const std::string viewbox = "viewBox=\"0 0 " + std::to_string(client.Width()) + " " +
                                std::to_string(client.Height()) + "\"";
    EXPECT_NE(svg->output.find(viewbox), std::string::npos) << svg->output.substr(0, 600);
    // Width and height in centimetres, at the 96 pixels per inch of SVG.
    std::smatch size;
    ASSERT_TRUE(std::regex_search(svg->output, size,
                                  std::regex(R"re(width="([0-9.]+)cm" height="([0-9.]+)cm")re")));
    EXPECT_NEAR(std::stod(size[1].str()) / 2.54 * 96.0, client.Width(), 0.5);
    EXPECT_NEAR(std::stod(size[2].str()) / 2.54 * 96.0, client.Height(), 0.5);
    const auto paths = svgpaths(svg->output);
    int contours = 0;
    for (int c = 0; c < CONTOUR_CLASSES; c++) {
        const std::string colour = svgcolour(CONTOUR_COLOURS[c]);
        // Lines and polylines of the colour: the contour lines, and in blue and red the open
        // boundaries and walls as well.
        std::vector<std::vector<CPoint>> traced;
        for (const DrawElement& e : straight.elements) {
            const bool stroked = e.kind == DrawElement::polyline || e.kind == DrawElement::line;
            if (stroked && e.pen.colour == CONTOUR_COLOURS[c]) {
                traced.push_back(e.points);
                contours += e.kind == DrawElement::polyline ? 1 : 0;
            }
        }
        std::vector<std::vector<CPoint>> drawn;
        for (auto [p, end] = paths.equal_range(colour); p != end; ++p) {
            drawn.push_back(p->second);
        }
        EXPECT_EQ(drawn, traced) << "contour class " << c << " (" << colour << ")";
    }
    EXPECT_GT(contours, 0) << "the plan view shows contour lines";
}

// Print Setup opens the printer set-up dialog (answered here with Cancel), without waiting for
// a print service.
TEST(RealWindowOutput, PrintSetupOpensItsDialog) {
    WindowTest test("channel");
    test.answer = [](wxDialog&) { return wxID_CANCEL; };
    test.waitforbatch();
    test.menu(ID_FILE_PRINT_SETUP);
    test.waitfor(
        "the set-up dialog was shown", [&test] { return !test.dialogs.empty(); }, 20.0);
    test.run();
    EXPECT_EQ(test.dialogs.size(), 1u);
}

// Print... (Ctrl+P) without a print service: GTK's print dialog opens and offers only printing
// to a file. Escape cancels it: nothing is printed. Chosen the second time, Print to File writes
// the printout through the printer's own page (GTK's output.pdf in the project): one page with
// the picture and its labels readable.
TEST(RealWindowOutput, PrintDialogPrintsToAFile) {
    setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    WindowTest test("channel");
    showplanview(test);
    const std::string dialog = "xdotool search --sync --onlyvisible --name '^Print$' | head -1";
    for (const std::string keys : {"Escape", "Down Return"}) {
        auto returned = std::make_shared<bool>(false);
        // The command runs from the event loop, so that the steps go on while its dialog is up.
        test.action("Print...", [&test, returned] {
            wxTheApp->CallAfter([&test, returned] {
                test.frame().OnCmdMsg(ID_FILE_PRINT);
                *returned = true;
            });
        });
        auto answered = std::make_shared<Command>();
        runcommand(test,
                   "id=$(" + dialog + ") && echo $id && xdotool windowfocus --sync $id && " +
                       "sleep 0.5 && xdotool key --delay 300 " + keys,
                   answered);
        test.waitfor(
            "Print... has returned", [returned] { return *returned; }, 30.0);
        test.action("answered: " + keys, [answered, keys] {
            EXPECT_FALSE(answered->output.empty()) << "no print dialog for " << keys;
            EXPECT_EQ(printscale, 0.0);
            EXPECT_EQ(file_exists("output.pdf"), keys != "Escape");
        });
    }
    test.run();
    ASSERT_TRUE(file_exists("output.pdf"));
    ASSERT_EQ(run_command("pdfinfo output.pdf > pdfinfo.txt"), 0);
    EXPECT_NE(read_file("pdfinfo.txt").find("Pages:           1"), std::string::npos);
    const std::vector<Word> words = pdfwords("output.pdf");
    const Word* title = findword(words, "Horiz.");
    ASSERT_NE(title, nullptr) << "the title of the plan view";
    EXPECT_GE(title->bottom - title->top, 6.0) << "points";
}
