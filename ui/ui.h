// User interface: the application object, the document, the view with its painters, the
// frame, the dialogs, and the start-up check of the project. Everything the window shows lives
// in the global state of the program and in the plot state (common/uistate.h); these classes
// hold none of it.
#pragma once

#include "results/results.h"
#include "ui/framework.h"
#include "ui/resource.h"

#include "common/constants.h"
#include "common/uistate.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

// ---- Application ----

class CFlowappApp : public CWinApp {
  public:
    CFlowappApp();
    ~CFlowappApp() override;
    bool InitInstance() override;
    // Registers the document template and makes document, frame and view as the command line
    // asks (a new document, or the document it names). False when that fails.
    bool openmainwindow();
    // Names the Variable > Water quality items once the control file has been read.
    bool OnIdle(long count) override;

    // Calculations: each is refused while a calculation runs or before the grid exists.
    void OnCalcWater3D();
    void OnCalcWater2D();
    void OnCalcSediments();
    void OnCalcWaterQuality();
    // File commands that call the core in the window's thread.
    void OnWriteXcyc();
    void OnReadConres();
    void OnWriteConres();
    void OnWriteResult();
    void OnWriteKoordina();
    void OnReadXcyc();
    void OnAppAbout();

    // The Variable > Water quality items get the names of the components (nwq, wqname).
    void namewqitems();
    bool wqitemspending = false;

    // Called about once a second: while the batch driver or a calculation runs the text view
    // is repainted, so that its residuals and status lines follow the run; when a calculation
    // or the batch driver has ended since the last call, however short its run, or the refusal
    // or the ending line has changed, the view is repainted in every mode.
    void reportprogress();
    bool reportedrunning = false;
    long reportedclaims = 0;
    long reportedendings = 0;
    int reportedbatchend = -1;
    std::string reportedlines;
    // The calls of reportprogress so far. Only the window tests read it (on the window's
    // thread, where the timer calls reportprogress): they wait for the window to have looked
    // again, which a fixed time cannot promise on a loaded machine.
    long refreshes = 0;

  protected:
    const MessageMap& messagemap() const override;
};

extern CFlowappApp theApp;

// ---- Guards of the commands that reach the core from the window's thread ----
// The control-file reader of the batch driver fills the parameters, the lists and the grid
// while the window opens, and a calculation thread reads and writes the fields and the grid
// without a lock. A command that reads or changes the fields or the grid therefore runs only
// once the grid is ready and while no calculation runs; one that reads or changes only the
// control parameters and the grid-definition lists runs once the grid is ready. A refused
// command puts a status line that names it and says why into statustext and does nothing else.
bool fieldcommandmayrun(const char* command);
bool projectcommandmayrun(const char* command);
// The last refusal, as written into statustext. A running calculation rewrites the status line
// at once, so the view shows the refusal on a line of its own (the text view among its lines,
// every other view over the top of its picture) until the user acts again on the project.
extern std::string commandrefusal;
// What the last command did, when its picture cannot say it (the bed interpolation: how many
// grid points took a level from the terrain points and how many lie outside them). It is shown
// where the refusal is shown, in black, while there is no refusal, and goes as the refusal
// goes.
extern std::string commandreport;
// A refusal of the commands above: the status line "<command> not done: <reason>", kept as the
// refusal.
void refusecommand(const char* command, const char* reason);
// The files that the boundary set-up and the results writer read on their first call, checked
// before a command that reaches them starts: innflow and bedrough when it lays the boundaries
// anew (boundariesanew: the first flow computation on a grid, a grid implemented), interpol
// when it writes results (writesresults) while the writer of interres holds no position (F 48).
// A batch run ends on such a file; in the window the user has only put a file into the project
// that does not fit: the command is refused with the file, the line and the value
// (refusecommand), nothing is computed or written, and the window stays. True when the command
// may go on.
bool userfilesfit(const char* command, bool boundariesanew, bool writesresults);
// Whether a command acts on the project: the commands of the File, Input Edit, Calculations,
// Generate and Define menus and the quick exit. The others (views, variables, levels, scales,
// pans, printing, About) only look at it.
bool actsonproject(UINT id);
// The user acts on the project (such a command, a press in the grid editor): the refusal and
// the line of the last calculation's ending have been read and go.
void useracted();
// How the last calculation ended (the run state's ending line), until the user acts on the
// project after it; empty while a calculation runs and once the user has acted.
std::string endingline();

// The terrain points of geodata, read when none are loaded, for the command named. A file that
// a batch run would refuse (a record cut short, a value that is not finite) refuses the command
// with the file, the line and the value, and nothing is read: the window stays. True when the
// command may go on (with points, or none when there is no file).
bool terrainpointsread(const char* command);

// Generate > Bed interpolations: the bed levels of the plan grid from the terrain points of
// geodata by the method (bedinterp, F 129), the command's name given for its report line: how
// many grid points took a level and how many lie outside the terrain points. Refused, with
// nothing changed, without terrain points. True when the bed levels were interpolated.
bool interpolatebedlevels(int method, const char* command);

// Generate > Implementation: the plan grid in memory becomes the project's grid: koordina is
// written from it, the vertical grid lines and the initial flow are laid anew and the
// boundaries set up again. When koordina cannot be written the warning dialog says so,
// nothing changes and the result is false.
bool implementgrid();

// ---- Document ----

class CFlowappDoc : public CDocument {
  public:
    bool OnNewDocument() override;
    void Serialize() override {}

    // View modes; the modes that draw the grid wait for it.
    void OnViewUpdate();
    void OnViewText();
    void OnViewMap();
    void OnViewCrossSection();
    void OnViewLongitudinal();
    void OnViewGridEditor();
    void OnViewVerifyProfile();
    // View > Legend and the density of the terrain points.
    void OnViewLegend();
    void OnGeodataInterval(UINT id);
    // File > Exit and the quick exit.
    void OnFileExit();
    void OnQuickExit();
    // File commands that read or write project and exchange files.
    void OnReadResult();
    void OnWriteControlNew();
    void OnMakePorosity();
    void OnWriteParaview();
    void OnWriteTecplot3D();
    void OnWriteTecplot2D();
    void OnWriteTecplot2Dxyz();
    void OnWriteOpenFoam();
    void OnWriteHabitat();
    // Generate > Implementation and the bed interpolations from the terrain points.
    void OnImplementation();
    void OnBedInterpDefault();
    void OnBedInterpMinimum();
    void OnBedInterpCrossSections1();
    void OnBedInterpCrossSections2();
    // Define: the last entry of the attraction list or of the NoMove list removed.
    void OnDeleteLastAttraction();
    void OnDeleteLastNoMovePoint();

    // Pan, zoom and stretch of the current view's slot; vector lengths; the level, section or
    // profile shown.
    void OnPan(UINT id);
    void OnMoveBack();
    void OnZoom(UINT id);
    void OnStretch(UINT id);
    void OnScaleBack();
    // Scale > Fit (Home): the plan view's scale and pan that show the whole grid centred in
    // the window, with a margin; the cross-section and the profiles back to scale 1, no pan.
    void OnScaleFit();
    void OnVectorScale(UINT id);
    void OnLevelIncrease();
    void OnLevelDecrease();
    void OnLevelJump(UINT id);

    // The variable shown and its size, component or projection.
    void OnVariable(UINT id);
    void OnVariableBedChanges();
    void OnSieve(UINT id);
    void OnVariableVegetation();
    void OnStress(UINT id);
    void OnSedimentSize(UINT id);
    void OnSedimentSizeLarge(UINT id);
    void OnSedimentSizeIncrease();
    void OnSedimentSizeDecrease();
    void OnWaterQuality(UINT id);
    void OnVerifyProjection(UINT id);
    // Variable > Verify vectors: the verify-file command.
    void OnVerifyVectors();
    // Reads the measured profiles of the file verify on first use (a warning when it cannot be
    // opened), afterwards shows or hides them in the plan view; then repaints.
    void readverify();

  protected:
    const MessageMap& messagemap() const override;
};

// ---- View ----

class CFlowappView : public CView {
  public:
    CFlowappView();
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;
    // The refusal of the last command, over the top of every picture but the text view's.
    void refusaloverpicture(CDC* pDC);
    // The painter of the current view mode; the screen, the printer and the clipboard.
    void paintmode(CDC* pDC);

    // Painters, one per view mode.
    void plottext(CDC* pDC);
    void plotmap(CDC* pDC);
    void plotlongitudinal(CDC* pDC);
    void plotverify(CDC* pDC);
    void plotgrideditor(CDC* pDC);

    // Input Edit: the parameter dialogs.
    void OnWaterpar();
    void OnSedimentPar();
    // Define: coordinates of the picked grid point and the attraction functions.
    void OnGiveCoordinates();
    void OnAttractCrossSection();
    void OnAttractLongProfile();
    void OnAttractPointStream();
    void OnAttractPointCrossStream();
    // Generate: the plan-grid generators and the bed interpolation without a menu item.
    void OnGenerateBoundary();
    void OnGenerateElliptic();
    void OnGenerateAverage();
    void OnTransfiniteM();
    void OnTransfiniteJ();
    void OnTransfiniteI();
    void OnBedInterpolation();
    // View > Geodata points and File > Read KOORDINA.MOD.
    void OnGeodataPoints();
    void OnReadKoordinaMod();
    // NoMove Points Mode and View > Line numbers of the grid editor.
    void OnNoMovePointsMode();
    void OnLineNumbers();
    // View > Black lines (or Colour lines) and Scale > ContourLineValues.
    void OnBlackLines();
    void OnContourValues();
    // The left mouse button in the view: grid editing in the grid editor, nothing elsewhere.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

    // Printing: the picture of the current mode on the page, drawn at printscale, half the
    // height of the page's drawing rectangle; printscale is 0 again at the end of the job.
    bool OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    // Print > Copy to clipboard: the picture of the current mode at the size of the client
    // area, drawn with clipboardcopy = 1 (contour lines as straight segments).
    void OnCopyClipboard();

  protected:
    const MessageMap& messagemap() const override;

  private:
    // The menu bar for the view mode (texts and states of the top-level entries).
    void rebuildmenubar();
    // One attraction command: the dialog for a function of the type, then the record.
    void attractionfunction(int type);
    // A plan-grid routine run on the grid in memory, then the picture redrawn.
    void generate(const char* command, void (*generator)());
};

// ---- Frame ----

class CMainFrame : public CFrameWnd {
  public:
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    // Every command carried out takes away the refusal of the one before.
    bool OnCmdMsg(UINT id, bool execute = true) override;
};

// ---- Dialogs ----

// Asks for a first straight channel when control or koordina is missing.
class CStartup : public CDialog {
  public:
    explicit CStartup(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    double depth;      // m
    int crosssections; // number of cross-sections
    int points;        // points in a cross-section
    double width;      // m
    double length;     // m
    std::string depthlabel, lengthlabel, widthlabel, sectionslabel, pointslabel;
};

class CEndDialog : public CDialog {
  public:
    explicit CEndDialog(CWnd* parent = nullptr);
    [[noreturn]] static void OnQuit();
    void OnQuitIfIdle();

  protected:
    const MessageMap& messagemap() const override;
};

class Cwarning : public CDialog {
  public:
    explicit Cwarning(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    std::string text;
};

// Input Edit > Water flow parameters: per equation 1..6 the relaxation, the sweeps, block
// correction and the second-order scheme, and the values of the whole computation. The
// check boxes hold 1 or 0; entry 0 of the per-equation fields is unused.
class Cwaterpar : public CDialog {
  public:
    explicit Cwaterpar(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    double relaxation[7];
    unsigned int sweeps[7];
    int blockcorrection[7];
    int sou[7];            // entry 4 (pressure) has no box
    double step;           // s
    unsigned int inner;    // inner iterations per time step
    unsigned int total;    // outer iterations
    double roughness;      // the dialog's own roughness field
    int outflowcorrection; // all outflow cells corrected (F 7 E)
    double rhiechow;       // Rhie/Chow relaxation
};

// Input Edit > Sediment parameters: size (m), fall velocity (m/s) and inflow concentration of
// the sediment sizes 1..7 (rows 1..7; entry 0 unused).
class CSedidata : public CDialog {
  public:
    explicit CSedidata(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    double size[SEDIDATA_ROWS + 1];
    double fall[SEDIDATA_ROWS + 1];
    double inflow[SEDIDATA_ROWS + 1];
};

// Define > Give coordinates: plan position and bed level of the picked grid point, m.
class CCoordinate : public CDialog {
  public:
    explicit CCoordinate(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    double x, y, z;
    std::string point; // "point (i,j)"
};

// Define > Attract to ...: one attraction function of the type attracttype.
class CAttract : public CDialog {
  public:
    explicit CAttract(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    int section; // cross-section number i
    int line;    // longitudinal line number j
    std::string number;
    double c1, c2;
    std::string sectionlabel, linelabel;
};

// The last record of the attraction list (1..nattract) that the function of the type at
// (i, j) replaces: by i, j and type for the point types, i and type for a cross-section, j and
// type for a longitudinal line. 0 when none does.
int attractionrecord(int type, int i, int j);

// The seven contour values, the return to automatic values and the even filling between the
// first and the seventh.
class con_val : public CDialog {
  public:
    explicit con_val(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    double value[7]; // contour values 1..7
    int automatic;   // 1: automatic values
    int interpolate; // 1: values 2..6 evenly between 1 and 7
};

class CAboutDlg : public CDialog {
  public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};

// ---- Start-up check ----

// Makes sure that control and koordina exist, asking for a first channel when one is missing;
// ends the program with code -1 when the dialog is cancelled.
void startupcheck();

// ---- Text view ----

inline constexpr const char* TEXTVIEW_WINDOWTEXT = "NORUK for Windows 1.0";

// The variable line of the text view for the letter, "" when the letter has none.
std::string variableline(char letter);

// ---- Grid editor ----

// Where the grid editor puts a plan position (m): logical coordinates of its picture, whose
// window origin is (0, -trunc(plotheight)), from the transform of its last paint (plotxmin,
// plotymin, lengthscale, plotwidth, plotheight) with gridscale and the pan of its slot.
CPoint grideditorpoint(double x, double y);

// ---- Plot variables: the letters of plotvar with a value per cell ----

// The letters whose value belongs to the grid points (the levels in zc): bed level, water
// level, depth, bed change since the start and erodible thickness.
bool gridpointletter(char letter);
// The scalar letters of the cross-section (and of the plan view at a level): u w p k e d I c q
// W T.
bool sectionletter(char letter);
// The scalar letters of the plan view: those of the cross-section and the bed quantities.
bool planletter(char letter);
// The values of the letters, cellvalue and planvalue, are those of results/results.h.
// Names of the stress components T11..T33 that the letter T shows.
inline constexpr const char* STRESS_NAMES[STRESS_TENSOR_COMPONENTS] = {
    "T11", "T12", "T13", "T21", "T22", "T23", "T31", "T32", "T33"};
// The title of a scalar letter with the range of the contour values in use; number is the
// level (plan view), the cross-section (cross-section) or the profile (longitudinal profile),
// named by the place word. Empty for a letter without a title.
std::string plottitle(char letter, int number, const char* place = "level");
// Whether the run holds what the letter reads: the water-quality component plotwq, the
// sediment size plotsize, the vegetation arrays, the stress component plotstress. A picture
// of a letter whose data is missing shows its frame only.
bool letterdataexists(char letter);

// ---- Colours of the pictures ----

inline constexpr COLORREF BLACK = RGB(0, 0, 0);
inline constexpr COLORREF RED = RGB(255, 0, 0);
inline constexpr COLORREF DARKRED = RGB(128, 0, 0);
inline constexpr COLORREF LIGHTRED = RGB(255, 128, 128);
inline constexpr COLORREF GREEN = RGB(0, 255, 0);
inline constexpr COLORREF CYAN = RGB(0, 255, 255);
inline constexpr COLORREF BLUE = RGB(0, 0, 255);
inline constexpr COLORREF NAVY = RGB(0, 0, 128);
inline constexpr COLORREF MAGENTA = RGB(255, 0, 255);
inline constexpr COLORREF PURPLE = RGB(128, 0, 128);
inline constexpr COLORREF WHITE = RGB(255, 255, 255);

// ---- Contour lines of a plane of nodes ----

// The seven contour classes, first contour value first.
inline constexpr int CONTOUR_CLASSES = 7;
inline constexpr COLORREF CONTOUR_COLOURS[CONTOUR_CLASSES] = {NAVY,     BLUE, CYAN,   GREEN,
                                                              LIGHTRED, RED,  DARKRED};

// Nodes (p, q), p = 1..P, q = 1..Q: their values stand in plotwork[p][q], their screen
// positions (pixels, not yet truncated) here. Cell (p, q), p = 2..P, q = 2..Q, has the corners
// (p-1, q-1), (p, q-1), (p-1, q), (p, q).
class NodePlane {
  public:
    NodePlane(int P, int Q) : P(P), Q(Q), xs((P + 2) * (Q + 2)), ys((P + 2) * (Q + 2)) {}
    void place(int p, int q, double x, double y) {
        xs[p * (Q + 2) + q] = x;
        ys[p * (Q + 2) + q] = y;
    }
    double x(int p, int q) const { return xs[p * (Q + 2) + q]; }
    double y(int p, int q) const { return ys[p * (Q + 2) + q]; }

    const int P, Q;

  private:
    std::vector<double> xs, ys;
};

// How the start search walks the interior cells: q in the outer loop (plan view) or p.
enum class InteriorScan { qouter, pouter };

// Extremes of a field for the scales and ranges of a picture. A value that is not finite (a
// cell of a diverged calculation) is left out: taken in, it would make the scale of every
// other cell no number or 0.
inline void takelarger(double& largest, double value) {
    if (std::isfinite(value) && value > largest) {
        largest = value;
    }
}
inline void takesmaller(double& smallest, double value) {
    if (std::isfinite(value) && value < smallest) {
        smallest = value;
    }
}

// Smallest and largest cell value over the active cells of a plane, for automatic contour
// values; starts at 1e8 and -1e8 so that a plane without active cells (or without a finite
// value) gives 9e7 .. -9e7.
struct ContourRange {
    double lo = 1e8;
    double hi = -1e8;
    void add(double value) {
        takesmaller(lo, value);
        takelarger(hi, value);
    }
};

// The contour values of the picture: the user's (contourmode of them) or seven automatic ones
// at 5 %, 20 %, .. 95 % of the range, stored in contourvalue; sets ncontour.
void setcontourvalues(const ContourRange& range);
// Traces and draws every line of every contour value over the plane: at most linelimit lines
// a value, each as smooth curves (straight segments while copying to the clipboard), in the
// pen of its class (black for eight values or more, or black lines asked for).
void drawcontours(CDC* pDC, const NodePlane& plane, InteriorScan scan, int linelimit, int penwidth);
// The legend of the first seven contour values in their class colours.
void drawcontourlegend(CDC* pDC, int penwidth);

// ---- Plan view transform ----
// plotxmin, plotymin and lengthscale of the plan view from the bed grid and plotheight.
void setplanscales();
// mapscalex, mapscaley and the plan pan (slot 0) that show the whole grid centred in the
// window of the last paint (plotwidth, plotheight) with a margin; nothing without a grid.
void fitplanview();

// ---- Profile views: the longitudinal profile and the verify view ----

// The plane and bed letters (a b f j m r s t v y z), of which the profile views draw nothing.
bool planeletter(char letter);
// The longitudinal grid line shown, held to the lines that the arrays have.
int profileline();
// Pixel position of every cross-section i along longitudinal grid line p: from the profile pan
// on, the plan distances between the bed points of neighbouring cross-sections at the profile
// scale (lengthscale set).
void profilepositions(int p, std::vector<double>& profilex);
// lengthscale (the line's straight length spans the picture's height), velocityscale (the
// fastest surface velocity of the line draws 20 % of the height) and the seven profile maxima
// of the cells along longitudinal grid line p; returns the lowest bed level of the line, m.
double setprofilescales(int p);

// ---- Velocity arrows ----

// The scale of the plan view's arrows (velocityscale): the fastest velocity of the drawn level
// and the surface spans arrowpixels, the screen distance between neighbouring arrows, so that no
// arrow runs into the next one or across a bank. Returns that fastest speed, m/s.
double setplanvelocityscale(int level, double arrowpixels);
// The scale of the cross-section's arrows from the fastest velocity of its top cells.
void setsectionvelocityscale(int section);
// An arrow from the cell centre C to the tip T: shaft and two barbs.
void drawarrow(CDC* pDC, CPoint centre, CPoint tip);
// The arrow of a cell from the centre of its four corners (pixels) along the velocity
// components in the plane of the picture, to the right and upward (m/s).
// With a picture given, an arrow whose centre lies outside it is left out and one whose tip
// runs beyond its edge ends at the edge.
void drawcellarrow(CDC* pDC, const CPoint corners[4], double along, double up,
                   const CRect* picture = nullptr);
// The plan view's arrow scale at (x, y), drawn whatever the legend: a black arrow of a round speed
// no faster than the fastest (1, 2, 5 ... times a power of ten), and that speed in m/s.
void drawarrowscale(CDC* pDC, int penwidth, int x, int y, double fastest);
// The 60-pixel reference arrow and the speed it stands for (legend on, scale set).
void drawreferencearrow(CDC* pDC, int penwidth);
// The measured velocities of the file verify, thick black arrows in the plan view.
void drawmeasuredarrows(CDC* pDC, int penwidth);

// ---- What the picture painters share ----

// The arrays of the grid and the flow exist (the batch driver has allocated them).
bool fieldsallocated();
// The frame of a picture: plotwidth and plotheight from the window's client area (a printed
// page scales them up to printscale), the window origin at the bottom left so that y is 0 at
// the bottom edge and negative upward. Returns the width of the pens (1 on the screen).
int pictureframe(const CWnd& window, CDC* pDC);
// Numbers of a text: a value too large for the fixed-point notation of its conversion (%f) is
// written in exponent notation of the same width and precision instead, so that the digits of
// a diverged field neither fill the text nor are cut off in the middle of a number.
inline constexpr double FIXED_NOTATION_LIMIT = 1e15;
template <class Value> bool needsexponent(Value value) {
    if constexpr (std::is_floating_point_v<Value>) {
        return std::isfinite(value) && std::fabs(value) >= FIXED_NOTATION_LIMIT;
    } else {
        return false;
    }
}
// The pattern with the fixed-point conversions of the values marked large turned into exponent
// conversions; large[n] belongs to the n-th conversion of the pattern.
std::string readablepattern(const char* pattern, std::initializer_list<bool> large);
// The text of a printf pattern and its values in a buffer of the given size (cut there).
template <class... Values>
void printnumbers(char* buffer, std::size_t size, const char* pattern, Values... values) {
    const std::string readable = readablepattern(pattern, {needsexponent(values)...});
    std::snprintf(buffer, size, readable.c_str(), values...);
}
// A text formatted into plotlabel (at most 99 characters) and drawn with its top-left corner
// at (x, y).
template <class... Values>
void label(CDC* pDC, int x, int y, const char* pattern, Values... values) {
    printnumbers(plotlabel, PLOTLABEL_SIZE, pattern, values...);
    pDC->TextOut(x, y, plotlabel);
}
void line(CDC* pDC, CPoint from, CPoint to);
// Positions in pixels. Every painter turns the positions it computes from the fields, the
// grid and the plot state into whole pixels through these two, so that no field, file value,
// zoom or pan can overflow the coordinates of the device context.
// A position is held to FARTHEST_PIXEL either way: a point that data puts far off the window
// (a value in other units, a zoom far in) is drawn off it, in its direction, instead of
// wrapping around into it. Markers drawn around a position (crosses, squares, arrow barbs)
// reach at most MARKER_REACH beyond.
inline constexpr double FARTHEST_PIXEL = 1e6;
inline constexpr int MARKER_REACH = 10;
// A length or a single coordinate: an infinity is held like any far value; a position that is
// no number (NaN) has no direction to be held in and is taken as 0.
int pixels(double position);
// A point drawn at a computed position. A position that is not finite belongs to a field that
// a diverged calculation left without a value (NaN, an infinity) or to a transform beyond any
// number: it has no place, and the element that would be drawn there (a cell, an arrow, a
// stretch of a contour line, a measured cross) is left out. False then; otherwise the point,
// held as pixels() holds a position.
bool pixelpoint(double x, double y, CPoint& point);
// A round length for a scale bar that may span the given length (m): its first digit kept, the
// rest cut off, after at most ten steps of a factor 10. A length that is no number (a picture
// of no height) gives a bar of 0 m.
double barlength(double spannable);
// Which sides of a cell lie on the boundary of the grid without a wall: the first cell n = 2
// when the flag of its lower face is 0, the last cell when the flag of its face is 0.
struct OpenSides {
    OpenSides(int n, int last, int flagfirst, int flaglast)
        : low(n == 2 && flagfirst == 0), high(n == last && flaglast == 0) {}
    bool low, high;
};
// The open boundaries (blue) and walls (red) of one cell with the corners P0..P3: P0-P1 is its
// side toward the lower first index, P2-P3 toward the higher, P0-P3 toward the lower second
// index, P1-P2 toward the higher. wall1 and wall2 are the cell's wall flags in the two
// directions (1 a wall on the lower side, -1 on the higher).
void boundaries(CDC* pDC, int penwidth, const CPoint corner[4], OpenSides open1, OpenSides open2,
                int wall1, int wall2);
// The two scale bars of a vertical picture (cross-section, longitudinal profile) from (10, -30):
// a horizontal one of at most 30 % and a vertical one of at most 15 % of the picture's height,
// with their lengths in metres; the scales are pixels per metre.
void verticalscalebars(CDC* pDC, int penwidth, double horizontal, double vertical);
// The scale bar of a plan picture (plan view, grid editor) from (10, -30): a round length of at
// most 30 % of the picture's height, with its length in metres; the scale is pixels per metre.
void planscalebar(CDC* pDC, int penwidth, double pixelspermetre);
