// State of the main window that the rest of the program reads: the plot state (what the window
// shows and how), the values that one painter leaves for the others, the grid-editor state and
// the files that the start-up check found. Plain values without a lock: the window thread
// writes them, the painters read them at every repaint, and the results writers read the
// choices of the plot state. The choices that the control file gives (plotvar, plotlevel,
// plotsection, plotprofile, plotsize, data sets P 3 and P 4) live with the control parameters.
#pragma once

// ---- View modes (plotmode) ----
inline constexpr int PLOT_MAP = 0;          // plan view at one vertical level
inline constexpr int PLOT_CROSSSECTION = 1; // cross-section
inline constexpr int PLOT_LONGITUDINAL = 2; // longitudinal profile
inline constexpr int PLOT_TEXT = 3;         // text view: residuals and messages
inline constexpr int PLOT_GRIDEDITOR = 4;   // grid editor
inline constexpr int PLOT_VERIFY = 6;       // measured against computed velocity profiles

// Pan and scale slots: map, cross-section, profiles (longitudinal and verify), grid editor.
inline constexpr int PLOT_SLOTS = 4;
inline constexpr int PLOT_NOSLOT = -1;
// Profile scales of the verify view and of the text view's profile legend, one per letter.
inline constexpr int PROFILE_SCALES = 6;

// ---- What is shown and how ----
extern int plotmode;         // view mode, PLOT_...
extern int lastplotmode;     // mode of the last menu-bar rebuild on entering or leaving the editor
extern int plotwq;           // water-quality component shown, 0..8
extern int plotstress;       // stress component with plotvar 'T': 0..8 T11..T33, 10..12 sources
extern double sievefraction; // fraction of the grain-size curve whose sieve size is drawn
extern double mapscalex, mapscaley; // plan view
extern double csscaleh, csscalev;   // cross-section
extern double lpscaleh, lpscalev;   // longitudinal and verify profiles
extern double gridscale;            // grid editor
extern double vectorscale;          // length factor of the velocity arrows
// Profile curve factors: [0] 'e', [1] 'd', [2] 'p', [3] 'k', [4] 'q', [5] 'c'.
extern double lpvectorscale[PROFILE_SCALES];
// Pan of each slot, in fractions of the client area's width and height.
extern double xoffset[PLOT_SLOTS];
extern double yoffset[PLOT_SLOTS];
extern int blacklines;    // 1: contour lines in black
extern int showlegend;    // 1: the painters draw the legend
extern int geointerval;   // every geointerval-th terrain point is drawn
extern double printscale; // 0 on the screen; half the page height while printing
extern int verifystate;   // 0 verify not read; 1 measured profiles shown; 2 hidden
extern int verifyproj;    // verify projection: 0 profile, 1 cross-section, 2 x, 3 y, 4 magnitude
extern int clipboardcopy; // 1 while the view paints into the clipboard picture

// ---- Values that a painter leaves for others (recomputed at every paint of a writer) ----
extern double plotwidth, plotheight; // drawing area, device units
extern double plotxmin, plotymin;    // origin of the plan transform, m
extern double lengthscale;           // pixels per metre at scale 1
extern double velocityscale;         // pixels per m/s of an arrow at vectorscale 1
extern int ncontour;                 // contour values of the last contour picture
extern double maxvelocity, maxpressure, maxeddyvisc, maxvertvelocity, maxepsilon, maxkinen,
    maxconc; // profile maxima along the shown longitudinal grid line
// Label buffer of the painters: every text of a picture is formatted into it, at most 99
// characters and the closing zero.
inline constexpr int PLOTLABEL_SIZE = 100;
extern char plotlabel[PLOTLABEL_SIZE];

// ---- Measured profiles of the file verify (profiles 0..nverify-1) ----
inline constexpr int VERIFY_PROFILES = 90;
inline constexpr int VERIFY_POINTS = 32; // slots per profile; at most 31 are used
extern int nverify;
extern int verifypoints[VERIFY_PROFILES];    // measured points of each profile
extern double verifypos[VERIFY_PROFILES][2]; // plan position x, y of each profile, m
// Per point: level (m) and two measured values (velocity components u, v in m/s, or a
// measured scalar and 0).
extern double verifydata[VERIFY_PROFILES][VERIFY_POINTS][3];

// ---- Grid editor ----
extern int nomovemode;   // 1: a mouse press appends a NoMove point
extern int hitflag;      // 1 from a press that found a grid point to the end of the drag
extern int hiti, hitj;   // the picked grid point
extern int linenumbers;  // 1: grid points labelled with their indices
extern int showgeodata;  // 1: the terrain points are drawn
extern int downx, downy; // client position of the last press in the grid editor, pixels, y down
// Type of the attraction function being defined (AttractRecord::type): set by each attraction
// command before its dialog opens, read by the dialog and the command.
extern int attracttype;

// ---- Parameter dialogs ----
// The roughness field of the water-flow parameters dialog: kept from one OK to the next
// opening, and read by nothing else (the bed roughness of F 16 is ksbed).
extern double waterparroughness;

// ---- Start-up check: 1 when the file could be opened at the check ----
extern int controlfound;
extern int koordinafound;
extern int geodatafound;

// Start values that the view gives the plot state when the main window is created.
void plotstate_start();

// Every value of this header back to the zero it starts with in a new process: a main window
// made again in the same process (each test of the window makes its own) starts from the
// state the program's one window starts from, not from what an earlier window left (a picked
// grid point, a mode, pans and scales, profile maxima, measured profiles).
void clear_window_state();

// Pan and scale slot of a view mode, or PLOT_NOSLOT for the text view (and unknown modes
// that no pan reaches).
int plotslot(int mode);

// Zoom of a slot about the middle of the client area: each pan p becomes 0.5 - f (0.5 - p),
// so that the point in the middle stays where it is when the scales are multiplied by f.
void zoompan(int slot, double factor);

// The guard of the view modes that need a grid: true once the grid and the initial flow
// exist.
bool gridviewsready();
