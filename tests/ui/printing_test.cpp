// Output of the window without a display: the print commands and hooks, the scaling of the
// picture on a printer page, the clipboard picture, and the File-menu Tecplot exports. A host
// plays the printer (one page of a given size, drawn into a recording context) and the
// clipboard (the picture drawn into a recording context).
#include "plotfixture.h"
#include "uitest.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"
#include "support/calllog.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A printer whose pages have the given size, and a clipboard; both keep what was drawn.
class PrintingHost : public ScriptedHost {
  public:
    CRect page{0, 0, 4961, 7016}; // A4 at 600 pixels per inch
    std::vector<CPrintInfo> jobs;
    RecordingDC printed;
    int setups = 0;
    CRect picturesize;
    RecordingDC picture;
    int clipboardflag = -1; // clipboardcopy while the picture was drawn
    double pictureprintscale = -1.0;

    void print(CView& view, CPrintInfo& info) override { printjob(view, info); }
    void printpreview(CView& view, CPrintInfo& info) override { printjob(view, info); }
    void printsetup() override { setups++; }
    void copypicture(const CRect& size, const std::function<void(CDC&)>& paint) override {
        picturesize = size;
        picture = RecordingDC();
        paint(picture);
        clipboardflag = clipboardcopy;
        pictureprintscale = printscale;
    }

  private:
    void printjob(CView& view, CPrintInfo& info) {
        printed = RecordingDC();
        view.printonpage(printed, page, info);
        jobs.push_back(info);
    }
};

// A speed rising linearly along the straight channel, so that the plan view has contour lines.
void linearspeed() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            xvel[i][j][2] = (i - 2) / 3.0;
        }
    }
}

int count(const RecordingDC& dc, DrawElement::Kind kind) {
    return dc.count(kind);
}

// Two pictures are the same: the same elements in the same order at the same places, with the
// same pens and texts.
void expectsamepicture(const RecordingDC& seen, const RecordingDC& expected) {
    ASSERT_EQ(seen.elements.size(), expected.elements.size());
    for (std::size_t n = 0; n < seen.elements.size(); n++) {
        const DrawElement& a = seen.elements[n];
        const DrawElement& b = expected.elements[n];
        EXPECT_EQ(a.kind, b.kind) << n;
        EXPECT_EQ(a.points, b.points) << n;
        EXPECT_EQ(a.pen, b.pen) << n;
        EXPECT_EQ(a.text, b.text) << n;
        EXPECT_EQ(a.origin, b.origin) << n;
    }
}
} // namespace

// Print... needs its dialog, which no one answers here: nothing is printed. The print without
// dialog and the preview go on to the print loop; Print Setup reaches the printer set-up.
TEST(Printing, CommandsReachThePrintLoop) {
    PrintingHost host;
    MainWindow window;
    window.command(ID_FILE_PRINT);
    EXPECT_TRUE(host.jobs.empty());
    window.command(ID_FILE_PRINT_DIRECT);
    window.command(ID_FILE_PRINT_PREVIEW);
    ASSERT_EQ(host.jobs.size(), 2u);
    EXPECT_TRUE(host.jobs[0].m_bDirect);
    EXPECT_FALSE(host.jobs[0].m_bPreview);
    EXPECT_TRUE(host.jobs[1].m_bPreview);
    EXPECT_EQ(host.jobs[1].m_nCurPage, 1u);
    window.command(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(host.setups, 1);
    EXPECT_EQ(printscale, 0.0);
}

// The page shows the picture of the current mode, drawn as the mode's painter draws it at
// printscale = half the page height: the text view, the plan view, the cross-section and the
// grid editor alike; the menu bar is left as it is.
TEST(Printing, PageShowsThePictureOfTheMode) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    PrintingHost host;
    MainWindow window;
    gridready = 1;
    linearspeed();
    plotvar = 'u';
    window.paint();
    const int menubars = window.frame.menubarredraws;
    for (int mode : {PLOT_TEXT, PLOT_MAP, PLOT_CROSSSECTION, PLOT_GRIDEDITOR}) {
        SCOPED_TRACE(mode);
        plotmode = mode;
        calllog_clear();
        window.command(ID_FILE_PRINT_PREVIEW);
        const std::vector<std::string> printcalls = recorded();
        printscale = 0.5 * host.page.Height();
        RecordingDC direct;
        window.view.paintmode(&direct);
        printscale = 0.0;
        expectsamepicture(host.printed, direct);
        // The stand-in painters (none yet for the grid editor) are called once per page.
        EXPECT_EQ(printcalls.size() * 2, recorded().size());
    }
    // The page is no screen paint: the menu bar keeps the text view's entries, also after
    // the grid editor's page (which on the screen brings Generate and Define).
    EXPECT_EQ(window.frame.menubarredraws, menubars);
    EXPECT_EQ(window.entry(9), "");
    EXPECT_EQ(window.entry(2), "Input Edit");
    plotmode = PLOT_TEXT;
    window.command(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(host.printed.texts(), window.paint().texts());
}

// The scaling law on the page: the picture is half the page high, as many times wider as
// the window as that height holds the window's height (whole times), and its pens as wide
// as half that ratio (at least 1). After the job the next screen paint draws at the window's
// size with pens 1 wide again.
TEST(Printing, PictureScalesToThePage) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    PrintingHost host;
    MainWindow window;
    window.view.client = CRect{0, 0, 800, 600};
    gridready = 1;
    plotmode = PLOT_MAP;
    plotvar = 'g';
    const struct {
        CRect page;
        int penwidth;
        int widthfactor;
    } pages[] = {
        {{0, 0, 4961, 7016}, 2, 5},   // A4 at 600 pixels per inch: 3508 = 5.8 window heights
        {{0, 0, 2550, 3300}, 1, 2},   // Letter at 300: 1650 = 2.75 window heights
        {{0, 0, 9922, 14032}, 5, 11}, // A4 at 1200: 7016 = 11.7 window heights
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page.Height());
        host.page = p.page;
        window.command(ID_FILE_PRINT_DIRECT);
        const double height = 0.5 * p.page.Height();
        EXPECT_EQ(plotheight, static_cast<int>(height));
        EXPECT_EQ(plotwidth, 800.0 * p.widthfactor);
        const std::vector<DrawElement> grid = drawnwith(host.printed, BLACK);
        ASSERT_FALSE(grid.empty());
        for (const DrawElement& e : grid) {
            EXPECT_EQ(e.pen.width, p.penwidth);
            EXPECT_EQ(e.origin, (CPoint{0, -static_cast<int>(height)}));
        }
        // The far corner of the grid at its place in the page's picture.
        const CPoint corner = planposition(channel, xnumber - 1, ynumber - 1, 800.0 * p.widthfactor,
                                           static_cast<int>(height));
        bool found = false;
        for (const DrawElement& e : grid) {
            for (const CPoint& point : e.points) {
                found = found || point == corner;
            }
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(printscale, 0.0);

        const RecordingDC screen = window.paint();
        EXPECT_EQ(plotheight, 600.0);
        for (const DrawElement& e : drawnwith(screen, BLACK)) {
            EXPECT_EQ(e.pen.width, 1);
            EXPECT_EQ(e.origin, (CPoint{0, -600}));
        }
    }
}

// Copy to clipboard draws the picture of the mode at the window's size with clipboardcopy 1,
// leaves printscale alone, and the contour lines are straight polylines, where the screen draws
// them as curves.
TEST(Printing, ClipboardPictureAtTheWindowSize) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    PrintingHost host;
    MainWindow window;
    window.view.client = CRect{0, 0, 800, 600};
    gridready = 1;
    linearspeed();
    plotmode = PLOT_MAP;
    plotvar = 'u';
    const RecordingDC screen = window.paint();
    window.command(ID_PRINT_CLIPBOARD);
    EXPECT_EQ(host.picturesize.Width(), 800);
    EXPECT_EQ(host.picturesize.Height(), 600);
    EXPECT_EQ(host.clipboardflag, 1);
    EXPECT_EQ(clipboardcopy, 0);
    EXPECT_EQ(host.pictureprintscale, 0.0);
    EXPECT_GT(count(screen, DrawElement::bezier), 0);
    EXPECT_EQ(count(host.picture, DrawElement::bezier), 0);
    EXPECT_GT(count(host.picture, DrawElement::polyline), 0);
    EXPECT_EQ(host.picture.texts(), screen.texts());
}

// The File-menu Tecplot commands write their files from the slice on screen, and ask for no
// repaint.
TEST(Printing, TecplotCommandsWriteTheirFiles) {
    ProjectDir project;
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    PrintingHost host;
    MainWindow window;
    // The exports read the fields: they wait for the project and for no calculation to run.
    gridready = 1;
    plotmode = PLOT_CROSSSECTION;
    plotsection = 2;
    const int invalidations = window.view.invalidations;
    window.command(ID_FILE_TECPLOT3D);
    window.command(ID_FILE_TECPLOT2D);
    window.command(ID_FILE_TECPLOT2DXYZ);
    EXPECT_EQ(window.view.invalidations, invalidations);
    EXPECT_EQ(lines_of(read_file("tecplot3.dat")).at(2), "ZONE I=6,J=5,K=5");
    EXPECT_EQ(lines_of(read_file("tecplot2.dat")).at(0).substr(0, 12), "TITLE = \"CS-");
    EXPECT_EQ(lines_of(read_file("tecplot4.dat")).at(2), "ZONE I=6,J=6,F=POINT");
}
