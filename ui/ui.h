// User interface: the application object, the document, the view with its painters, the
// frame, the dialogs, and the start-up check of the project. Everything the window shows lives
// in the global state of the program and in the plot state (common/uistate.h); these classes
// hold none of it.
#pragma once

#include "ui/framework.h"
#include "ui/resource.h"

#include <string>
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

  protected:
    const MessageMap& messagemap() const override;
};

extern CFlowappApp theApp;

// True when a calculation may start now: the grid and the initial flow exist and no
// calculation (water flow, sediments, water quality) is running.
bool calculationmaystart();

// ---- Guards of the commands that reach the core from the window's thread ----
// The control-file reader of the batch driver fills the parameters, the lists and the grid
// while the window opens, and a calculation thread reads and writes the fields and the grid
// without a lock. A command that reads or changes the fields or the grid therefore runs only
// once the grid is ready and while no calculation runs; one that reads or changes only the
// control parameters and the grid-definition lists runs once the grid is ready. A refused
// command puts a status line that names it and says why into statustext and does nothing else.
bool fieldcommandmayrun(const char* command);
bool projectcommandmayrun(const char* command);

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
    // Verify vectors: reads the verify file or switches the measured profiles on and off.
    void OnVerifyFile();
    // File > Exit and the quick exit.
    void OnFileExit();
    void OnQuickExit();
    // File commands that read or write project and exchange files.
    void OnReadResult();
    void OnWriteControlNew();
    void OnMakePorosity();
    void OnWriteParaview();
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
    // Commands whose handlers are not built yet: each records its id and repaints nothing.
    void OnPendingCommand(UINT id);

  protected:
    const MessageMap& messagemap() const override;
};

// ---- View ----

class CFlowappView : public CView {
  public:
    CFlowappView();
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;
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
    // Grid editing with the mouse, NoMove Points Mode and View > Line numbers.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnNoMovePointsMode();
    void OnLineNumbers();

    // Commands whose handlers are not built yet: each records its id.
    void OnPendingCommand(UINT id);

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

// ---- Scale bars ----

// A round length for a scale bar that may span the given length (m): its first digit kept, the
// rest cut off, after at most ten steps of a factor 10. A length that is no number (a picture
// of no height) gives a bar of 0 m.
double barlength(double spannable);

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
// Value of a cross-section letter at cell (i, j, k); 0 for any other letter and where the run
// has not allocated the array (or the size, component or stress component does not exist).
double cellvalue(char letter, int i, int j, int k);
// Value of a plan-view letter at column (i, j): cell quantities at the level plotlevel, bed
// quantities at the bed column, grid-point letters at grid point (i, j); 0 for other letters.
double planvalue(char letter, int i, int j);
// The title of a scalar letter with the range of the contour values in use; number is the
// level (plan view) or the cross-section (cross-section). Empty for a letter without a title.
std::string plottitle(char letter, int number);

// ---- Contour lines of a plane of nodes ----

// The seven contour classes, first contour value first.
inline constexpr int CONTOUR_CLASSES = 7;
inline constexpr COLORREF CONTOUR_COLOURS[CONTOUR_CLASSES] = {
    RGB(0, 0, 128),     RGB(0, 0, 255), RGB(0, 255, 255), RGB(0, 255, 0),
    RGB(255, 128, 128), RGB(255, 0, 0), RGB(128, 0, 0)};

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

// Smallest and largest cell value over the active cells of a plane, for automatic contour
// values; starts at 1e8 and -1e8 so that a plane without active cells gives 9e7 .. -9e7.
struct ContourRange {
    double lo = 1e8;
    double hi = -1e8;
    void add(double value) {
        lo = value < lo ? value : lo;
        hi = value > hi ? value : hi;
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

// ---- Velocity arrows ----

// The scale of the arrows (velocityscale) from the fastest velocity of the top cells of the
// plan view, or of the cross-section.
void setplanvelocityscale();
void setsectionvelocityscale(int section);
// An arrow from the cell centre C to the tip T: shaft and two barbs.
void drawarrow(CDC* pDC, CPoint centre, CPoint tip);
// The arrow of a cell from the centre of its four corners (pixels) along the velocity
// components in the plane of the picture, to the right and upward (m/s).
void drawcellarrow(CDC* pDC, const CPoint corners[4], double along, double up);
// The 60-pixel reference arrow and the speed it stands for (legend on, scale set).
void drawreferencearrow(CDC* pDC, int penwidth);
// The measured velocities of the file verify, thick black arrows in the plan view.
void drawmeasuredarrows(CDC* pDC, int penwidth);
