// Resource and command ids of the main window: the menu bar, the accelerators, the strings
// and the dialogs. The numbers are those of the program's resources, so that recorded key
// sequences and the menu layout keep their meaning.
#pragma once

// ---- Resources ----
inline constexpr unsigned IDR_MAINFRAME = 128; // menu, accelerators, icon and title string
// The nine IDD_ ids below are the keys that dialogresource in resources.cpp switches on; it
// returns nullptr for any other id, so a new dialog needs both an id here and a case there.
inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDD_COORDINATE = 102;
inline constexpr unsigned IDD_ATTRACT = 103;
inline constexpr unsigned IDD_STARTUP = 104;
inline constexpr unsigned IDD_WATERPAR = 105;
inline constexpr unsigned IDD_WARNING = 106;
// The dialog ids are not consecutive (132, 135, 140); only the switch in dialogresource ties an id
// to its template.
inline constexpr unsigned IDD_SEDIDATA = 132;
inline constexpr unsigned IDD_ENDDIALOG = 135;
inline constexpr unsigned IDD_CONTOURVALUES = 140;

// ---- Framework commands ----
inline constexpr unsigned ID_FILE_NEW = 57600;
inline constexpr unsigned ID_FILE_OPEN = 57601;
inline constexpr unsigned ID_FILE_PRINT_SETUP = 57606;
// ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW and ID_FILE_PRINT_SETUP are placed by printmenu in the
// Print menu, not under File; ID_FILE_PRINT is also bound to FCONTROL 'P' in mainaccelerators.
inline constexpr unsigned ID_FILE_PRINT = 57607;
inline constexpr unsigned ID_FILE_PRINT_DIRECT = 57608;
inline constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
// ID_APP_ABOUT is the only item of helpmenu, and ID_APP_EXIT closes filemenu as "E&xit".
inline constexpr unsigned ID_APP_ABOUT = 57664;
inline constexpr unsigned ID_APP_EXIT = 57665;

// ---- File ----
inline constexpr unsigned ID_FILE_READRESULT = 32790;
// The numbers of the File ids do not follow their menu order; filemenu sets that order by the
// sequence of its item calls.
inline constexpr unsigned ID_FILE_WRITERESULT = 32791;
inline constexpr unsigned ID_FILE_READCONRES = 32792;
inline constexpr unsigned ID_FILE_WRITECONRES = 32793;
inline constexpr unsigned ID_FILE_TECPLOT3D = 32925;
inline constexpr unsigned ID_FILE_TECPLOT2DXYZ = 32934;
inline constexpr unsigned ID_FILE_TECPLOT2D = 32926;
inline constexpr unsigned ID_FILE_PARAVIEW = 32965;
inline constexpr unsigned ID_FILE_OPENFOAM = 32966;
inline constexpr unsigned ID_FILE_WRITEKOORDINA = 32817;
inline constexpr unsigned ID_FILE_READXCYC = 32924;
inline constexpr unsigned ID_FILE_WRITEXCYC = 32818;
inline constexpr unsigned ID_FILE_WRITECONTROL = 32920;
inline constexpr unsigned ID_FILE_MAKEPOROSITY = 32923;
inline constexpr unsigned ID_FILE_READKOORDINAMOD = 32894;
inline constexpr unsigned ID_FILE_WRITEHABITAT = 32939;
inline constexpr unsigned ID_QUICKEXIT = 32992; // Ctrl+Shift+X, no menu item

// ---- View ----
inline constexpr unsigned ID_VIEW_UPDATE = 32797;
// ID_VIEW_UPDATE is F10 in mainaccelerators, and TEXT, MAP, CROSSSECTION, LONGITUDINAL and
// GRIDEDITOR are FCONTROL with the letters T, M, C, L and G.
inline constexpr unsigned ID_VIEW_TEXT = 32816;
inline constexpr unsigned ID_VIEW_MAP = 32771;
inline constexpr unsigned ID_VIEW_CROSSSECTION = 32773;
inline constexpr unsigned ID_VIEW_LONGITUDINAL = 32827;
inline constexpr unsigned ID_VIEW_VERIFYPROFILE = 32916;
inline constexpr unsigned ID_VIEW_GRIDEDITOR = 32888;
inline constexpr unsigned ID_VIEW_GEODATA = 32893;
inline constexpr unsigned ID_VIEW_LINENUMBERS = 32896;
inline constexpr unsigned ID_VIEW_BLACKLINES = 32906;
inline constexpr unsigned ID_VIEW_LEGEND = 32954;
// viewmenu adds seven items as ID_VIEW_GEOINTERVAL_FIRST + n for n = 0..6, so the range must stay
// consecutive with LAST equal to FIRST + 6: 32978 + 6 = 32984.
inline constexpr unsigned ID_VIEW_GEOINTERVAL_FIRST = 32978; // 1, 10, ... 1000000
inline constexpr unsigned ID_VIEW_GEOINTERVAL_LAST = 32984;

// ---- Input Edit ----
inline constexpr unsigned ID_INPUT_WATERPARAMETERS = 32789;
// inputmenu lists exactly these two ids, water first.
inline constexpr unsigned ID_INPUT_SEDIMENTPARAMETERS = 32794;

// ---- Calculations ----
inline constexpr unsigned ID_CALC_WATER3D = 32909;
// calculationsmenu lists the 3D flow first although its id, 32909, is the higher one.
inline constexpr unsigned ID_CALC_WATER2D = 32848;
inline constexpr unsigned ID_CALC_SEDIMENTS = 32786;
inline constexpr unsigned ID_CALC_WATERQUALITY = 32787;

// ---- Variable ----
inline constexpr unsigned ID_VAR_VECTORS = 32777;
// The Variable ids are placed by variablemenu in its own order, and several of them go into
// submenus built before the main chain.
inline constexpr unsigned ID_VAR_HORIZONTALVELOCITY = 32819;
inline constexpr unsigned ID_VAR_VERTICALVELOCITY = 32780;
inline constexpr unsigned ID_VAR_PRESSURE = 32778;
inline constexpr unsigned ID_VAR_KINEN = 32779;
inline constexpr unsigned ID_VAR_EPSILON = 32782;
inline constexpr unsigned ID_VAR_HORIZONTALEDDY = 32783;
inline constexpr unsigned ID_VAR_VERTICALEDDY = 32940;
inline constexpr unsigned ID_VAR_GRID = 32781;
// The stress and source ids are not in numeric order (T12 is 32971, after T33's 32970); the
// stresses submenu lists them by name.
inline constexpr unsigned ID_VAR_T11 = 32961;
inline constexpr unsigned ID_VAR_T12 = 32971;
inline constexpr unsigned ID_VAR_T13 = 32962;
inline constexpr unsigned ID_VAR_T21 = 32963;
inline constexpr unsigned ID_VAR_T22 = 32964;
inline constexpr unsigned ID_VAR_T23 = 32967;
inline constexpr unsigned ID_VAR_T31 = 32968;
inline constexpr unsigned ID_VAR_T32 = 32969;
inline constexpr unsigned ID_VAR_T33 = 32970;
inline constexpr unsigned ID_VAR_SOURCEX = 32975;
inline constexpr unsigned ID_VAR_SOURCEY = 32973;
inline constexpr unsigned ID_VAR_SOURCEZ = 32974;
inline constexpr unsigned ID_VAR_DEPTH = 32820;
inline constexpr unsigned ID_VAR_BEDLEVELS = 32821;
inline constexpr unsigned ID_VAR_WATERLEVELS = 32822;
inline constexpr unsigned ID_VAR_FROUDE = 32938;
inline constexpr unsigned ID_VAR_DEPTHAVERAGED = 32985;
inline constexpr unsigned ID_VAR_ROUGHNESS = 32824;
inline constexpr unsigned ID_VAR_BEDSHEAR = 32904;
inline constexpr unsigned ID_VAR_BEDCHANGES = 32823;
inline constexpr unsigned ID_VAR_BEDTHICKNESS = 32881;
inline constexpr unsigned ID_VAR_SECONDARYANGLE = 32976;
inline constexpr unsigned ID_VAR_CONCENTRATION = 32830;
inline constexpr unsigned ID_SIZE_SUM = 32831;
// variablemenu adds ID_SIZE_1 + n - 1 for n = 1..10, labelled n, so the ten ids must be
// consecutive; size 7 is 32832 + 6 = 32838.
inline constexpr unsigned ID_SIZE_1 = 32832; // 1..10: 32832..32841
inline constexpr unsigned ID_SIZE_10 = 32841;
// The second loop adds ID_SIZE_20 + n labelled 20 + 10 * n for n = 0..3, so 32988 is size 40.
inline constexpr unsigned ID_SIZE_20 = 32986; // 20, 30, 40, 50: 32986..32989
inline constexpr unsigned ID_SIZE_50 = 32989;
// ID_SIZE_INCREASE and ID_SIZE_DECREASE close the same "Sediment size" popup, under the fourteen
// size items.
inline constexpr unsigned ID_SIZE_INCREASE = 32990;
inline constexpr unsigned ID_SIZE_DECREASE = 32991;
// These three are added with MF_GRAYED in the active-layer sieve popup, while
// ID_SIEVE_INACTIVE_D50 is added without it.
inline constexpr unsigned ID_SIEVE_D90 = 32883;
inline constexpr unsigned ID_SIEVE_D50 = 32884;
inline constexpr unsigned ID_SIEVE_D15 = 32885;
inline constexpr unsigned ID_SIEVE_INACTIVE_D50 = 32943;
inline constexpr unsigned ID_VAR_FRACTIONACTIVE = 32927;
inline constexpr unsigned ID_VAR_FRACTIONINACTIVE = 32942;
inline constexpr unsigned ID_VAR_BEDFORMHEIGHT = 32922;
inline constexpr unsigned ID_VAR_SEDIMENTGROUP = 32935;
inline constexpr unsigned ID_VAR_POROSITY = 32933;
inline constexpr unsigned ID_VAR_VEGETATION = 32953;
// The quality loop adds ID_WQ_FIRST + n labelled n + 1 for n = 0..8, so component 9 is 32857 + 8 =
// 32865.
inline constexpr unsigned ID_WQ_FIRST = 32857; // components 1..9: 32857..32865
inline constexpr unsigned ID_WQ_LAST = 32865;
inline constexpr unsigned ID_VAR_VERIFYVECTORS = 32910;
// The projection popup adds FIRST + 0 to FIRST + 4 in the listed order, so Y-direction is 32911 +
// 3 = 32914.
inline constexpr unsigned ID_VERIFYPROJ_FIRST = 32911; // profile, cross-section, x, y, magnitude
inline constexpr unsigned ID_VERIFYPROJ_LAST = 32915;

// ---- Level/Section ----
inline constexpr unsigned ID_LEVEL_INCREASE = 32814;
// ID_LEVEL_INCREASE is F12 and ID_LEVEL_DECREASE is F11 in mainaccelerators.
inline constexpr unsigned ID_LEVEL_DECREASE = 32815;
// levelmenu adds ID_LEVEL_JUMP_FIRST + n with the n-th of twelve labels, so LAST must be FIRST +
// 11; n = 5 gives 32807, labelled 15.
inline constexpr unsigned ID_LEVEL_JUMP_FIRST = 32802; // 1, 2, 3, 5, 10, ... 100
inline constexpr unsigned ID_LEVEL_JUMP_LAST = 32813;
// The second loop labels ID_LEVEL_JUMP200_FIRST + n as 200 + 100 * n for n = 0..8; 32948 (n = 4)
// is 600.
inline constexpr unsigned ID_LEVEL_JUMP200_FIRST = 32944; // 200, 300, ... 1000
inline constexpr unsigned ID_LEVEL_JUMP200_LAST = 32952;

// ---- Scale ----
inline constexpr unsigned ID_SCALE_ENLARGE = 32774;
// PgUp and PgDn give ENLARGE and SHRINK; with FSHIFT they give the FINE ids, which scalemenu does
// not list, so only the keys reach them.
inline constexpr unsigned ID_SCALE_SHRINK = 32870;
inline constexpr unsigned ID_SCALE_FINEENLARGE = 32960;
inline constexpr unsigned ID_SCALE_FINESHRINK = 32959;
inline constexpr unsigned ID_SCALE_THIN = 32828;
inline constexpr unsigned ID_SCALE_THICK = 32829;
inline constexpr unsigned ID_SCALE_HIGH = 32907;
inline constexpr unsigned ID_SCALE_LOW = 32908;
inline constexpr unsigned ID_SCALE_BACK = 32825;
inline constexpr unsigned ID_SCALE_FIT = 33000; // Home: the whole grid in the window
inline constexpr unsigned ID_SCALE_VECTORENLARGE = 32800;
inline constexpr unsigned ID_SCALE_VECTORSHRINK = 32801;
inline constexpr unsigned ID_SCALE_CONTOURVALUES = 32936;

// ---- Move ----
inline constexpr unsigned ID_MOVE_LEFT = 32775;
// An arrow key alone moves, FSHIFT with it gives the FINE move ids, which movemenu does not list,
// and FCONTROL with it gives the Scale ids THIN, THICK, HIGH and LOW.
inline constexpr unsigned ID_MOVE_RIGHT = 32776;
inline constexpr unsigned ID_MOVE_UP = 32798;
inline constexpr unsigned ID_MOVE_DOWN = 32799;
inline constexpr unsigned ID_MOVE_BACK = 32826;
inline constexpr unsigned ID_MOVE_FINELEFT = 32956;
inline constexpr unsigned ID_MOVE_FINERIGHT = 32958;
inline constexpr unsigned ID_MOVE_FINEUP = 32957;
inline constexpr unsigned ID_MOVE_FINEDOWN = 32955;

// ---- Print ----
inline constexpr unsigned ID_PRINT_CLIPBOARD = 32886;

// ---- Generate ----
inline constexpr unsigned ID_GENERATE_BOUNDARY = 32897;
// ID_GENERATE_ELLIPTIC is also FCONTROL 'E' in mainaccelerators.
inline constexpr unsigned ID_GENERATE_ELLIPTIC = 32898;
inline constexpr unsigned ID_GENERATE_TRANSFINITEI = 32899;
inline constexpr unsigned ID_GENERATE_TRANSFINITEJ = 32900;
inline constexpr unsigned ID_GENERATE_TRANSFINITEM = 32784;
inline constexpr unsigned ID_GENERATE_AVERAGE = 32901;
inline constexpr unsigned ID_GENERATE_BEDINTERPOLATION = 32902; // no menu item
inline constexpr unsigned ID_BEDINTERP_FIRST = 32929; // Default, Minimum, Cross-sections1, 2
// generatemenu adds ID_BEDINTERP_FIRST + 0..3 under "Bed interpolations", so LAST is FIRST + 3 and
// Cross-sections1 is 32931.
inline constexpr unsigned ID_BEDINTERP_LAST = 32932;
inline constexpr unsigned ID_GENERATE_IMPLEMENTATION = 32905;

// ---- Define ----
inline constexpr unsigned ID_DEFINE_COORDINATES = 32788;
// definemenu separates the NoMove pair and the attraction group with separators; the ids do not
// group by number.
inline constexpr unsigned ID_DEFINE_NOMOVE = 32785;
inline constexpr unsigned ID_DEFINE_DELETENOMOVE = 32917;
inline constexpr unsigned ID_DEFINE_ATTRACTSECTION = 32890;
inline constexpr unsigned ID_DEFINE_ATTRACTPROFILE = 32891;
inline constexpr unsigned ID_DEFINE_ATTRACTSTREAM = 32892;
inline constexpr unsigned ID_DEFINE_ATTRACTCROSS = 32796;
inline constexpr unsigned ID_DEFINE_DELETEATTRACTION = 32895;

// ---- Controls of the dialogs ----
inline constexpr int IDC_STARTUP_LENGTH = 1018;
// In startupbox each edit stands to the right of the label with the matching LABEL id, on rows 24
// units apart.
inline constexpr int IDC_STARTUP_WIDTH = 1020;
inline constexpr int IDC_STARTUP_DEPTH = 1021;
inline constexpr int IDC_STARTUP_SECTIONS = 1022;
inline constexpr int IDC_STARTUP_POINTS = 1024;
inline constexpr int IDC_STARTUP_LENGTHLABEL = 1025;
inline constexpr int IDC_STARTUP_WIDTHLABEL = 1026;
inline constexpr int IDC_STARTUP_DEPTHLABEL = 1027;
inline constexpr int IDC_STARTUP_SECTIONSLABEL = 1028;
inline constexpr int IDC_STARTUP_POINTSLABEL = 1029;
inline constexpr int IDC_WARNING_TEXT = 1002;
inline constexpr int IDC_END_IFIDLE = 1003;
// A static text of a template that no exchange reaches.
inline constexpr int IDC_STATIC = -1;

// Water flow parameters: per equation 1..6 (entry 0 unused; the pressure has no SOU box).
inline constexpr int IDC_WATERPAR_RELAX[7] = {0, 1014, 1015, 1016, 1018, 1019, 1020};
// makewaterparbox reads index e of IDC_WATERPAR_RELAX and of these arrays for e = 1..6 and adds a
// SOU check box only where its entry is not 0, which leaves index 4 without one.
inline constexpr int IDC_WATERPAR_SWEEPS[7] = {0, 1021, 1022, 1023, 1024, 1025, 1026};
inline constexpr int IDC_WATERPAR_BLOCK[7] = {0, 1027, 1028, 1029, 1030, 1031, 1032};
inline constexpr int IDC_WATERPAR_SOU[7] = {0, 1033, 1034, 1035, 0, 1037, 1038};
inline constexpr int IDC_WATERPAR_TIMESTEP = 1036;
// The control numbers repeat across dialogs (1018 is also IDC_STARTUP_LENGTH and
// IDC_WATERPAR_RELAX[4]); each is used only within its own template.
inline constexpr int IDC_WATERPAR_INNER = 1039;
inline constexpr int IDC_WATERPAR_TOTAL = 1040;
inline constexpr int IDC_WATERPAR_ROUGHNESS = 1041;
inline constexpr int IDC_WATERPAR_OUTFLOW = 1042;
inline constexpr int IDC_WATERPAR_RHIECHOW = 1043;

// Sediment data: rows 1..7 (entry 0 unused).
inline constexpr int SEDIDATA_ROWS = 7;
// makesedidatabox reads index row for row = 1..SEDIDATA_ROWS, so each array needs SEDIDATA_ROWS +
// 1 entries; row 3 has size 1009, fall 1010 and inflow 1011.
inline constexpr int IDC_SEDIDATA_SIZE[8] = {0, 1000, 1003, 1009, 1012, 1015, 1018, 1021};
inline constexpr int IDC_SEDIDATA_FALL[8] = {0, 1001, 1004, 1010, 1013, 1016, 1019, 1022};
inline constexpr int IDC_SEDIDATA_INFLOW[8] = {0, 1002, 1005, 1011, 1014, 1017, 1020, 1023};

// Give coordinates.
inline constexpr int IDC_COORDINATE_X = 1000;
// IDC_COORDINATE_POINT is a static text in coordinatebox, not an edit field; x, y and z are the
// three edits.
inline constexpr int IDC_COORDINATE_Y = 1002;
inline constexpr int IDC_COORDINATE_Z = 1003;
inline constexpr int IDC_COORDINATE_POINT = 1007;

// Attraction functions.
inline constexpr int IDC_ATTRACT_SECTION = 1008;
// IDC_ATTRACT_NUMBER and the two LABEL ids are static texts with their own ids, while the
// coefficient labels of attractbox use IDC_STATIC.
inline constexpr int IDC_ATTRACT_LINE = 1009;
inline constexpr int IDC_ATTRACT_C1 = 1011;
inline constexpr int IDC_ATTRACT_C2 = 1012;
inline constexpr int IDC_ATTRACT_NUMBER = 1013;
inline constexpr int IDC_ATTRACT_SECTIONLABEL = 1014;
inline constexpr int IDC_ATTRACT_LINELABEL = 1015;

// Contour line values: the fields of the values 1..7 and the two check boxes.
inline constexpr int IDC_CONTOUR_1 = 1010;
// contourbox stacks the fields from 7 at the top down to 1, so the ids do not rise with the screen
// position: 1011 at the top, then 1005 up to 1010 at the bottom.
inline constexpr int IDC_CONTOUR_2 = 1009;
inline constexpr int IDC_CONTOUR_3 = 1008;
inline constexpr int IDC_CONTOUR_4 = 1007;
inline constexpr int IDC_CONTOUR_5 = 1006;
inline constexpr int IDC_CONTOUR_6 = 1005;
inline constexpr int IDC_CONTOUR_7 = 1011;
inline constexpr int IDC_CONTOUR_AUTOMATIC = 1048;
// Both check boxes stand below field 1 in contourbox, at y 140 and 156.
inline constexpr int IDC_CONTOUR_INTERPOLATE = 1049;
