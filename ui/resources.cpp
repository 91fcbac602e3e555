// The resources of the main window: the menu bar and the accelerators of resource 128, the
// strings, and the dialog templates (positions in dialog units).
#include "ui/ui.h"

namespace {
// Builds the File popup in display order; the item and separator calls chain, so the order of the
// chain is the order on screen.
CMenu filemenu() {
    CMenu menu;
    menu.item(ID_FILE_READRESULT, "Read RESULT")
        .item(ID_FILE_WRITERESULT, "Write RESULT")
        .separator()
        .item(ID_FILE_READCONRES, "Read CONRES/COMPRES")
        .item(ID_FILE_WRITECONRES, "Write CONRES/COMPRES")
        .separator()
        .item(ID_FILE_TECPLOT3D, "Write TECPLOT 3D file")
        .item(ID_FILE_TECPLOT2DXYZ, "Write TECPLOT 2Dxyz file")
        .item(ID_FILE_TECPLOT2D, "Write TECPLOT 2D file")
        .item(ID_FILE_PARAVIEW, "Write ParaView.vtk file")
        .item(ID_FILE_OPENFOAM, "Write OpenFOAM mesh")
        .separator()
        .item(ID_FILE_WRITEKOORDINA, "Write KOORDINA")
        .item(ID_FILE_READXCYC, "Read XCYC")
        .item(ID_FILE_WRITEXCYC, "Write XCYC")
        .item(ID_FILE_WRITECONTROL, "Write CONTROL.NEW")
        .separator()
        .item(ID_FILE_MAKEPOROSITY, "Make POROSITY file")
        .item(ID_FILE_READKOORDINAMOD, "Read KOORDINA.MOD")
        .item(ID_FILE_WRITEHABITAT, "Write HABITAT file")
        .separator()
        .item(ID_APP_EXIT, "E&xit");
    return menu;
}

CMenu viewmenu() {
    CMenu intervals;
    const char* counts[] = {"1", "10", "100", "1000", "10000", "100000", "1000000"};
    // The bound 7 must match both the seven labels in counts and the id range; n = 3 gives 32981,
    // labelled 1000.
    for (UINT n = 0; n < 7; n++) {
        intervals.item(ID_VIEW_GEOINTERVAL_FIRST + n, counts[n]);
    }
    // intervals is moved into the popup at the end of the chain, so it has to be filled before the
    // chain that takes it.
    CMenu menu;
    // The text after \t only shows a shortcut; the key itself works through mainaccelerators.
    menu.item(ID_VIEW_UPDATE, "&Update  \tF10")
        .separator()
        .item(ID_VIEW_TEXT, "&Text\tCTRL+T")
        .separator()
        .item(ID_VIEW_MAP, "&Map\tCTRL+M")
        .item(ID_VIEW_CROSSSECTION, "&Cross-section\tCRTL+C")
        .item(ID_VIEW_LONGITUDINAL, "&Longitudinal\tCTRL+L")
        .item(ID_VIEW_VERIFYPROFILE, "&Verify profile")
        .separator()
        .item(ID_VIEW_GRIDEDITOR, "GridEditor\tCTRL+G")
        .separator()
        .item(ID_VIEW_GEODATA, "Geodata points")
        .item(ID_VIEW_LINENUMBERS, "Line numbers")
        .separator()
        .item(ID_VIEW_BLACKLINES, "Black lines")
        .item(ID_VIEW_LEGEND, "Legend")
        .popup("Geodata point interval", std::move(intervals));
    return menu;
}

CMenu inputmenu() {
    CMenu menu;
    menu.item(ID_INPUT_WATERPARAMETERS, "Water flow parameters")
        .item(ID_INPUT_SEDIMENTPARAMETERS, "Sediment parameters");
    return menu;
}

CMenu calculationsmenu() {
    CMenu menu;
    menu.item(ID_CALC_WATER3D, "Waterflow-3D")
        .item(ID_CALC_WATER2D, "Waterflow-2D")
        .item(ID_CALC_SEDIMENTS, "Sediments")
        .item(ID_CALC_WATERQUALITY, "Water quality");
    return menu;
}

// Builds five submenus first and moves each into a popup of the main chain, so none of them is
// used after this function returns the menu.
CMenu variablemenu() {
    CMenu stresses;
    stresses.item(ID_VAR_T11, "T11")
        .item(ID_VAR_T12, "T12")
        .item(ID_VAR_T13, "T13")
        .item(ID_VAR_T21, "T21")
        .item(ID_VAR_T22, "T22")
        .item(ID_VAR_T23, "T23")
        .item(ID_VAR_T31, "T31")
        .item(ID_VAR_T32, "T32")
        .item(ID_VAR_T33, "T33")
        .item(ID_VAR_SOURCEX, "SourceX")
        .item(ID_VAR_SOURCEY, "SourceY")
        .item(ID_VAR_SOURCEZ, "SourceZ");
    CMenu sizes;
    sizes.item(ID_SIZE_SUM, "Sum");
    // std::to_string gives the labels 1 to 10 for the ten consecutive size ids.
    for (UINT n = 1; n <= 10; n++) {
        sizes.item(ID_SIZE_1 + n - 1, std::to_string(n));
    }
    // n = 0..3 gives the labels 20, 30, 40 and 50 on ids 32986 to 32989.
    for (UINT n = 0; n < 4; n++) {
        sizes.item(ID_SIZE_20 + n, std::to_string(20 + 10 * n));
    }
    sizes.item(ID_SIZE_INCREASE, "increase 1").item(ID_SIZE_DECREASE, "decrease 1");
    CMenu activesieve;
    // The third argument MF_GRAYED adds the three active-layer sieve items greyed, while the
    // inactive d50 item below is added without it.
    activesieve.item(ID_SIEVE_D90, "D90", MF_GRAYED)
        .item(ID_SIEVE_D50, "D50", MF_GRAYED)
        .item(ID_SIEVE_D15, "D15", MF_GRAYED);
    CMenu inactivesieve;
    inactivesieve.item(ID_SIEVE_INACTIVE_D50, "d50");
    CMenu quality;
    // The nine quality items are labelled 1 to 9 by n + 1 on ids from ID_WQ_FIRST.
    for (UINT n = 0; n < 9; n++) {
        quality.item(ID_WQ_FIRST + n, std::to_string(n + 1));
    }
    CMenu projection;
    // The five items take FIRST + 0 to FIRST + 4 in this order, which must stay in step with the
    // range in resource.h.
    projection.item(ID_VERIFYPROJ_FIRST, "Longitudinal profile")
        .item(ID_VERIFYPROJ_FIRST + 1, "Cross-section")
        .item(ID_VERIFYPROJ_FIRST + 2, "X-direction")
        .item(ID_VERIFYPROJ_FIRST + 3, "Y-direction")
        .item(ID_VERIFYPROJ_FIRST + 4, "Magnitude");

    CMenu menu;
    // Items, separators and the moved submenus appear on screen in the order of this chain.
    menu.item(ID_VAR_VECTORS, "Velocity vectors")
        .separator()
        .item(ID_VAR_HORIZONTALVELOCITY, "Horizontal velocity")
        .item(ID_VAR_VERTICALVELOCITY, "Vertical velocity")
        .item(ID_VAR_PRESSURE, "Pressure")
        .item(ID_VAR_KINEN, "Turb. kinetic energy")
        .item(ID_VAR_EPSILON, "Epsilon")
        .item(ID_VAR_HORIZONTALEDDY, "Horiz. eddy-viscosity")
        .item(ID_VAR_VERTICALEDDY, "Vertical eddy-viscosity")
        .separator()
        .item(ID_VAR_GRID, "Grid")
        .popup("Reynolds stresses", std::move(stresses))
        .separator()
        .item(ID_VAR_DEPTH, "Depth")
        .item(ID_VAR_BEDLEVELS, "Bedlevels")
        .item(ID_VAR_WATERLEVELS, "Waterlevels")
        .item(ID_VAR_FROUDE, "Froude number")
        .item(ID_VAR_DEPTHAVERAGED, "Depth-averaged velocity")
        .item(ID_VAR_ROUGHNESS, "Roughness")
        .item(ID_VAR_BEDSHEAR, "Bed shear stress")
        .item(ID_VAR_BEDCHANGES, "Bedchanges")
        .item(ID_VAR_BEDTHICKNESS, "Bed sediment thickness")
        .item(ID_VAR_SECONDARYANGLE, "Secondary current angle")
        .separator()
        .item(ID_VAR_CONCENTRATION, "Sediment concentration")
        .popup("Sediment size", std::move(sizes))
        .popup("Bed sediment sieve, active layer", std::move(activesieve))
        .popup("Bed sediment sieve, inactive layer", std::move(inactivesieve))
        .item(ID_VAR_FRACTIONACTIVE, "Bed sediment fraction, active layer")
        .item(ID_VAR_FRACTIONINACTIVE, "Bed sediment fraction, inactive layer")
        .item(ID_VAR_BEDFORMHEIGHT, "Bedform height")
        .item(ID_VAR_SEDIMENTGROUP, "SedimentGroup")
        .separator()
        .item(ID_VAR_POROSITY, "Porosity")
        .item(ID_VAR_VEGETATION, "Vegetation")
        .separator()
        .popup("Water quality", std::move(quality))
        .separator()
        .item(ID_VAR_VERIFYVECTORS, "Verify vectors")
        .popup("VerifyVelocityProjection", std::move(projection));
    return menu;
}

// The jump items go straight into the Level/Section menu, under the increase and decrease items
// and one separator, not into a submenu.
CMenu levelmenu() {
    CMenu menu;
    menu.item(ID_LEVEL_INCREASE, "&Increase One \t F12")
        .item(ID_LEVEL_DECREASE, "&Decrease One \t F11")
        .separator();
    // Twelve labels to match the loop bound 12; n = 11 gives 32802 + 11 = 32813, labelled 100.
    const char* jumps[] = {"1", "2", "3", "5", "10", "15", "20", "30", "40", "50", "70", "100"};
    for (UINT n = 0; n < 12; n++) {
        menu.item(ID_LEVEL_JUMP_FIRST + n, jumps[n]);
    }
    // 200 + 100 * n for n = 0..8 ends at 1000 on 32944 + 8 = 32952.
    for (UINT n = 0; n < 9; n++) {
        menu.item(ID_LEVEL_JUMP200_FIRST + n, std::to_string(200 + 100 * n));
    }
    return menu;
}

// Lists the whole-step scale commands; the fine steps are bound only to Shift keys in
// mainaccelerators.
CMenu scalemenu() {
    CMenu menu;
    menu.item(ID_SCALE_ENLARGE, "&Enlarge  \tPgUp")
        .item(ID_SCALE_SHRINK, "&Shrink  \tPgDn")
        .separator()
        .item(ID_SCALE_THIN, "&Thin  \tCTRL+ <-")
        .item(ID_SCALE_THICK, "T&hick  \t CTRL + ->")
        .item(ID_SCALE_HIGH, "High\tCTRL+arrow up")
        .item(ID_SCALE_LOW, "Low\tCTRL+arrow down")
        .separator()
        .item(ID_SCALE_BACK, "&Back  ")
        .item(ID_SCALE_FIT, "&Fit  \tHome")
        .separator()
        .item(ID_SCALE_VECTORENLARGE, "&VectorEnlarge  \tF8")
        .item(ID_SCALE_VECTORSHRINK, "Ve&ctorShrink  \tF7")
        .separator()
        .item(ID_SCALE_CONTOURVALUES, "ContourLineValues");
    return menu;
}

// Lists the four moves and Back; the fine moves come only from Shift with an arrow key.
CMenu movemenu() {
    CMenu menu;
    menu.item(ID_MOVE_LEFT, "&Left \t <-")
        .item(ID_MOVE_RIGHT, "&Right  \t->")
        .item(ID_MOVE_UP, "&Up \t(arrow up)")
        .item(ID_MOVE_DOWN, "&Down  \t(arrow down)")
        .separator()
        .item(ID_MOVE_BACK, "&Back ");
    return menu;
}

// The clipboard item is added with MF_GRAYED, so it starts greyed.
CMenu printmenu() {
    CMenu menu;
    // The print items use the framework command ids, not ids from the Print section of resource.h.
    menu.item(ID_FILE_PRINT, "&Print...\tCtrl+P")
        .item(ID_FILE_PRINT_PREVIEW, "Print Pre&view")
        .item(ID_FILE_PRINT_SETUP, "P&rint Setup...")
        .separator()
        .item(ID_PRINT_CLIPBOARD, "Copy to clipboard", MF_GRAYED);
    return menu;
}

CMenu generatemenu() {
    CMenu interpolations;
    // The four labels follow ID_BEDINTERP_FIRST + 0..3.
    interpolations.item(ID_BEDINTERP_FIRST, "Default")
        .item(ID_BEDINTERP_FIRST + 1, "Minimum")
        .item(ID_BEDINTERP_FIRST + 2, "Cross-sections1")
        .item(ID_BEDINTERP_FIRST + 3, "Cross-sections2");
    CMenu menu;
    menu.item(ID_GENERATE_BOUNDARY, "Boundary")
        .separator()
        .item(ID_GENERATE_ELLIPTIC, "Elliptic")
        .item(ID_GENERATE_TRANSFINITEI, "Transfinite I")
        .item(ID_GENERATE_TRANSFINITEJ, "Transfinite J")
        .item(ID_GENERATE_TRANSFINITEM, "Transfinite M")
        .item(ID_GENERATE_AVERAGE, "Average")
        .separator()
        .popup("Bed interpolations", std::move(interpolations))
        .separator()
        .item(ID_GENERATE_IMPLEMENTATION, "Implementation");
    return menu;
}

// Builds the Define menu as three groups split by separators.
CMenu definemenu() {
    CMenu menu;
    menu.item(ID_DEFINE_COORDINATES, "Give coordinates")
        .separator()
        .item(ID_DEFINE_NOMOVE, "NoMove Points Mode")
        .item(ID_DEFINE_DELETENOMOVE, "Delete last NoMovePoint")
        .separator()
        .item(ID_DEFINE_ATTRACTSECTION, "Attract to cross-section")
        .item(ID_DEFINE_ATTRACTPROFILE, "Attract to long. profile")
        .item(ID_DEFINE_ATTRACTSTREAM, "Attract to point: stream direction")
        .item(ID_DEFINE_ATTRACTCROSS, "Attract to point: cross-stream direction")
        .separator()
        .item(ID_DEFINE_DELETEATTRACTION, "Delete last attraction");
    return menu;
}

// The Help menu holds the single About item.
CMenu helpmenu() {
    CMenu menu;
    menu.item(ID_APP_ABOUT, "&About flowapp...");
    return menu;
}

// The popup order is the order on the menu bar, and each builder returns a new CMenu, so each call
// to mainmenu builds a new bar.
CMenu mainmenu() {
    CMenu bar;
    bar.popup("File", filemenu())
        .popup("View", viewmenu())
        .popup("Input Edit", inputmenu())
        .popup("Calculations", calculationsmenu())
        .popup("&Variable", variablemenu())
        .popup("&Level/Section", levelmenu())
        .popup("&Scale", scalemenu())
        .popup("&Move", movemenu())
        .popup("Print", printmenu())
        .popup("Generate", generatemenu())
        .popup("Define", definemenu())
        .popup("&Help", helpmenu());
    return bar;
}

// Each entry gives modifier flags, a virtual key or an upper-case letter, and a command; no two
// entries share both key and flags, so each combination names one command, as VK_LEFT shows: alone
// it moves, with FSHIFT it moves finely, with FCONTROL it thins.
const std::vector<Accelerator> mainaccelerators = {
    {0, VK_LEFT, ID_MOVE_LEFT},
    {FSHIFT, VK_LEFT, ID_MOVE_FINELEFT},
    {0, VK_RIGHT, ID_MOVE_RIGHT},
    {FSHIFT, VK_RIGHT, ID_MOVE_FINERIGHT},
    {0, VK_UP, ID_MOVE_UP},
    {FSHIFT, VK_UP, ID_MOVE_FINEUP},
    {0, VK_DOWN, ID_MOVE_DOWN},
    {FSHIFT, VK_DOWN, ID_MOVE_FINEDOWN},
    {0, VK_PRIOR, ID_SCALE_ENLARGE},
    {FSHIFT, VK_PRIOR, ID_SCALE_FINEENLARGE},
    {0, VK_NEXT, ID_SCALE_SHRINK},
    {0, VK_HOME, ID_SCALE_FIT},
    {FSHIFT, VK_NEXT, ID_SCALE_FINESHRINK},
    {FCONTROL, VK_LEFT, ID_SCALE_THIN},
    {FCONTROL, VK_RIGHT, ID_SCALE_THICK},
    {FCONTROL, VK_UP, ID_SCALE_HIGH},
    {FCONTROL, VK_DOWN, ID_SCALE_LOW},
    {0, VK_F7, ID_SCALE_VECTORSHRINK},
    {0, VK_F8, ID_SCALE_VECTORENLARGE},
    {0, VK_F10, ID_VIEW_UPDATE},
    {0, VK_F11, ID_LEVEL_DECREASE},
    {0, VK_F12, ID_LEVEL_INCREASE},
    {FCONTROL, 'T', ID_VIEW_TEXT},
    {FCONTROL, 'M', ID_VIEW_MAP},
    {FCONTROL, 'C', ID_VIEW_CROSSSECTION},
    {FCONTROL, 'L', ID_VIEW_LONGITUDINAL},
    {FCONTROL, 'G', ID_VIEW_GRIDEDITOR},
    {FCONTROL, 'E', ID_GENERATE_ELLIPTIC},
    {FCONTROL, 'P', ID_FILE_PRINT},
    {FCONTROL | FSHIFT, 'X', ID_QUICKEXIT},
};

using K = DialogControl;

// A template gives id, caption, width and height in dialog units, then its controls as kind, id,
// text, x, y, width and height; the icon takes IDR_MAINFRAME as its id.
const DialogTemplate aboutbox{IDD_ABOUTBOX,
                              "NORUK 1.1",
                              170,
                              62,
                              {
                                  {K::icon, IDR_MAINFRAME, "", 11, 17, 20, 20},
                                  {K::statictext, -1, "NORUK 1", 40, 10, 119, 8},
                                  {K::defaultbutton, IDOK, "OK", 113, 41, 50, 14},
                              }};

// Five rows of a label and an edit field, then OK and Cancel.
const DialogTemplate startupbox{
    IDD_STARTUP,
    "Input files not found. Please give the missing data",
    205,
    165,
    {
        {K::statictext, IDC_STARTUP_LENGTHLABEL, "Channel length:", 7, 12, 120, 16},
        {K::edit, IDC_STARTUP_LENGTH, "", 133, 10, 65, 14},
        {K::statictext, IDC_STARTUP_WIDTHLABEL, "Channel width:", 7, 36, 120, 16},
        {K::edit, IDC_STARTUP_WIDTH, "", 133, 34, 65, 14},
        {K::statictext, IDC_STARTUP_DEPTHLABEL, "Channel depth:", 7, 60, 120, 16},
        {K::edit, IDC_STARTUP_DEPTH, "", 133, 58, 65, 14},
        {K::statictext, IDC_STARTUP_SECTIONSLABEL, "Number of cross-sections:", 7, 84, 120, 16},
        {K::edit, IDC_STARTUP_SECTIONS, "", 133, 82, 65, 14},
        {K::statictext, IDC_STARTUP_POINTSLABEL, "Number of points in cross-section:", 7, 108, 120,
         16},
        {K::edit, IDC_STARTUP_POINTS, "", 133, 106, 65, 14},
        {K::defaultbutton, IDOK, "OK", 30, 140, 60, 14},
        {K::button, IDCANCEL, "Cancel/Exit", 115, 140, 60, 14},
    }};

// IDC_WARNING_TEXT is a static text 200 by 48 units above the OK button.
const DialogTemplate warningbox{IDD_WARNING,
                                "Warning/error message for NORUK",
                                220,
                                90,
                                {
                                    {K::statictext, IDC_WARNING_TEXT, "Warning", 10, 10, 200, 48},
                                    {K::defaultbutton, IDOK, "OK", 85, 68, 50, 14},
                                }};

// The third button carries IDC_END_IFIDLE rather than IDOK or IDCANCEL, so its id tells it apart
// from the other two.
const DialogTemplate endbox{
    IDD_ENDDIALOG,
    "Do you really want to end the program?",
    230,
    100,
    {
        // The question stands in the body too: a window manager may show no title, and GTK's
        // title bar is the window manager's to draw.
        {K::statictext, -1, "Do you really want to end the program?", 15, 10, 200, 10},
        {K::defaultbutton, IDOK, "Yes, quit now", 15, 32, 90, 16},
        {K::button, IDCANCEL, "No, cancel", 125, 32, 90, 16},
        {K::button, IDC_END_IFIDLE, "End only if results files are not being written", 15, 64, 200,
         16},
    }};
// The values stand in one column, the seventh at the top.
const DialogTemplate contourbox{
    IDD_CONTOURVALUES,
    "Contour line values",
    130,
    200,
    {
        {K::statictext, -1, "7", 10, 12, 15, 10},
        {K::edit, IDC_CONTOUR_7, "", 30, 10, 90, 14},
        {K::statictext, -1, "6", 10, 30, 15, 10},
        {K::edit, IDC_CONTOUR_6, "", 30, 28, 90, 14},
        {K::statictext, -1, "5", 10, 48, 15, 10},
        {K::edit, IDC_CONTOUR_5, "", 30, 46, 90, 14},
        {K::statictext, -1, "4", 10, 66, 15, 10},
        {K::edit, IDC_CONTOUR_4, "", 30, 64, 90, 14},
        {K::statictext, -1, "3", 10, 84, 15, 10},
        {K::edit, IDC_CONTOUR_3, "", 30, 82, 90, 14},
        {K::statictext, -1, "2", 10, 102, 15, 10},
        {K::edit, IDC_CONTOUR_2, "", 30, 100, 90, 14},
        {K::statictext, -1, "1", 10, 120, 15, 10},
        {K::edit, IDC_CONTOUR_1, "", 30, 118, 90, 14},
        {K::checkbox, IDC_CONTOUR_AUTOMATIC, "Automatic", 10, 140, 110, 12},
        {K::checkbox, IDC_CONTOUR_INTERPOLATE, "Interpol1-7", 10, 156, 110, 12},
        {K::defaultbutton, IDOK, "OK", 10, 178, 50, 14},
        {K::button, IDCANCEL, "Cancel", 70, 178, 50, 14},
    }};

// Water flow parameters: four rows of six equation columns, a line of dashes, the six values
// of the whole computation, Cancel above OK at the lower right.
DialogTemplate makewaterparbox() {
    // The water dialog is built in code because its six equation columns repeat; it starts with no
    // controls, and c is a reference to box.controls.
    DialogTemplate box{IDD_WATERPAR, "Waterflow Calculation Parameters", 375, 165, {}};
    auto& c = box.controls;
    // Index 0 is empty so that columns[e] lines up with the IDC_WATERPAR arrays, which also start
    // at 1.
    const char* columns[7] = {"",         "x-velocity",        "y-velocity", "z-velocity",
                              "pressure", "turb. kin. energy", "epsilon"};
    c.push_back({K::statictext, IDC_STATIC, "Equation:", 7, 7, 60, 10});
    c.push_back({K::statictext, IDC_STATIC, "Relaxation:", 7, 26, 60, 10});
    c.push_back({K::statictext, IDC_STATIC, "Iterations", 7, 44, 60, 10});
    c.push_back({K::statictext, IDC_STATIC, "Block-correction", 7, 62, 60, 10});
    c.push_back({K::statictext, IDC_STATIC, "SOU", 7, 78, 60, 10});
    // Columns step 50 units from 70 (e = 1) to 320 (e = 6); 320 + 46 = 366 stays inside the width
    // of 375.
    for (int e = 1; e <= 6; e++) {
        const int x = 20 + 50 * e;
        c.push_back({K::statictext, IDC_STATIC, columns[e], x, 7, 46, 16});
        c.push_back({K::edit, IDC_WATERPAR_RELAX[e], "", x, 24, 46, 13});
        c.push_back({K::edit, IDC_WATERPAR_SWEEPS[e], "", x, 42, 46, 13});
        // x + 18 centres the 10-wide check box in the 46-wide column: 18 + 10 + 18 = 46.
        c.push_back({K::checkbox, IDC_WATERPAR_BLOCK[e], "", x + 18, 61, 10, 10});
        // IDC_WATERPAR_SOU[4] is 0, so the pressure column gets no SOU box.
        if (IDC_WATERPAR_SOU[e] != 0) {
            c.push_back({K::checkbox, IDC_WATERPAR_SOU[e], "", x + 18, 77, 10, 10});
        }
    }
    // A static text of 150 dashes, 361 units wide from x 7, so it ends at 368.
    c.push_back({K::statictext, IDC_STATIC, std::string(150, '-'), 7, 91, 361, 8});
    c.push_back({K::statictext, IDC_STATIC, "Timestep (sec.)", 7, 106, 80, 10});
    c.push_back({K::edit, IDC_WATERPAR_TIMESTEP, "", 90, 104, 60, 13});
    c.push_back({K::statictext, IDC_STATIC, "Inner Iterations:", 7, 124, 80, 10});
    c.push_back({K::edit, IDC_WATERPAR_INNER, "", 90, 122, 60, 13});
    c.push_back({K::statictext, IDC_STATIC, "Total iterations", 7, 142, 80, 10});
    c.push_back({K::edit, IDC_WATERPAR_TOTAL, "", 90, 140, 60, 13});
    c.push_back({K::statictext, IDC_STATIC, "Roughness (F 16)", 160, 106, 85, 10});
    c.push_back({K::edit, IDC_WATERPAR_ROUGHNESS, "", 248, 104, 55, 13});
    c.push_back({K::checkbox, IDC_WATERPAR_OUTFLOW, "All outflow cell corr.", 160, 124, 143, 10});
    c.push_back({K::statictext, IDC_STATIC, "Rhie/Chow relaxation", 160, 142, 85, 10});
    c.push_back({K::edit, IDC_WATERPAR_RHIECHOW, "", 248, 140, 55, 13});
    c.push_back({K::button, IDCANCEL, "Cancel", 315, 112, 50, 14});
    c.push_back({K::defaultbutton, IDOK, "OK", 315, 132, 50, 14});
    return box;
}

// Sediment data: a header line, seven numbered rows of size, fall velocity and inflow, then OK
// and Cancel.
DialogTemplate makesedidatabox() {
    // The sediment dialog is built in code because its seven rows repeat.
    DialogTemplate box{IDD_SEDIDATA, "Sediment data", 205, 182, {}};
    auto& c = box.controls;
    // The columns stand under the words of the header line.
    c.push_back({K::statictext, IDC_STATIC,
                 "Number        Size                 Fall velocity         Inflow", 7, 7, 195, 10});
    for (int row = 1; row <= SEDIDATA_ROWS; row++) {
        // Rows step 18 units: row 1 at 22 and row 7 at 130, whose 13-high edits end at 143, above
        // the buttons at 158.
        const int y = 22 + 18 * (row - 1);
        // y + 2 lines the 10-high number label up with the 13-high edits of its row.
        c.push_back({K::statictext, IDC_STATIC, std::to_string(row), 15, y + 2, 20, 10});
        c.push_back({K::edit, IDC_SEDIDATA_SIZE[row], "", 47, y, 45, 13});
        c.push_back({K::edit, IDC_SEDIDATA_FALL[row], "", 96, y, 45, 13});
        c.push_back({K::edit, IDC_SEDIDATA_INFLOW[row], "", 153, y, 45, 13});
    }
    c.push_back({K::defaultbutton, IDOK, "OK", 40, 158, 50, 14});
    c.push_back({K::button, IDCANCEL, "Cancel", 115, 158, 50, 14});
    return box;
}

// Both are built once during static initialisation, and dialogresource hands out pointers to them
// that stay valid for the whole run.
const DialogTemplate waterparbox = makewaterparbox();
const DialogTemplate sedidatabox = makesedidatabox();

// Label and edit pairs stand 18 units apart, with the point text on the first row.
const DialogTemplate coordinatebox{
    IDD_COORDINATE,
    "Give coordinates for point",
    175,
    104,
    {
        {K::statictext, IDC_COORDINATE_POINT, "Point", 7, 7, 120, 10},
        {K::statictext, IDC_STATIC, "x coordinate ", 7, 24, 60, 10},
        {K::edit, IDC_COORDINATE_X, "", 70, 22, 95, 13},
        {K::statictext, IDC_STATIC, "y coordinate ", 7, 42, 60, 10},
        {K::edit, IDC_COORDINATE_Y, "", 70, 40, 95, 13},
        {K::statictext, IDC_STATIC, "z coordinate", 7, 60, 60, 10},
        {K::edit, IDC_COORDINATE_Z, "", 70, 58, 95, 13},
        {K::defaultbutton, IDOK, "OK", 30, 82, 50, 14},
        {K::button, IDCANCEL, "Cancel", 100, 82, 50, 14},
    }};

// Four label and edit rows under the number text, then OK and Cancel.
const DialogTemplate attractbox{
    IDD_ATTRACT,
    "Define attraction functions for elliptic generation",
    225,
    122,
    {
        {K::statictext, IDC_ATTRACT_NUMBER, "No.", 7, 7, 60, 10},
        {K::statictext, IDC_ATTRACT_SECTIONLABEL, "Cross-section number:", 7, 24, 140, 10},
        {K::edit, IDC_ATTRACT_SECTION, "", 155, 22, 60, 13},
        {K::statictext, IDC_ATTRACT_LINELABEL, "Longitudinal line number:", 7, 42, 140, 10},
        {K::edit, IDC_ATTRACT_LINE, "", 155, 40, 60, 13},
        {K::statictext, IDC_STATIC, "Attraction coefficient 1 (proportional)", 7, 60, 140, 10},
        {K::edit, IDC_ATTRACT_C1, "", 155, 58, 60, 13},
        {K::statictext, IDC_STATIC, "Attraction coefficient 2 (square)", 7, 78, 140, 10},
        {K::edit, IDC_ATTRACT_C2, "", 155, 76, 60, 13},
        {K::defaultbutton, IDOK, "OK", 50, 100, 50, 14},
        {K::button, IDCANCEL, "Cancel", 125, 100, 50, 14},
    }};
} // namespace

// Any id other than IDR_MAINFRAME gives an empty CMenu; each call builds a new menu.
CMenu loadmenu(UINT id) {
    return id == IDR_MAINFRAME ? mainmenu() : CMenu();
}

// Returns a copy of the table for IDR_MAINFRAME and an empty list for any other id.
std::vector<Accelerator> loadaccelerators(UINT id) {
    return id == IDR_MAINFRAME ? mainaccelerators : std::vector<Accelerator>();
}

// The document string of the main frame has no further fields: it is the window's title.
std::string loadstring(UINT id) {
    // Any other id gives an empty string.
    return id == IDR_MAINFRAME ? "NORUK for Windows 1.1" : "";
}

// Returns a pointer to a static template or nullptr for an unknown id, which callers have to check
// before use.
const DialogTemplate* dialogresource(UINT id) {
    switch (id) {
    case IDD_ABOUTBOX:
        return &aboutbox;
    case IDD_STARTUP:
        return &startupbox;
    case IDD_WARNING:
        return &warningbox;
    case IDD_CONTOURVALUES:
        return &contourbox;
    case IDD_ENDDIALOG:
        return &endbox;
    case IDD_WATERPAR:
        return &waterparbox;
    case IDD_SEDIDATA:
        return &sedidatabox;
    case IDD_COORDINATE:
        return &coordinatebox;
    case IDD_ATTRACT:
        return &attractbox;
    default:
        return nullptr;
    }
}
