// The message maps of the application, the document, the view and the dialogs: which class
// handles which command. A command goes to the view first, then the document, the frame (which
// has none) and the application; an id that an earlier one handles never reaches a later one.
// Whether a command has a handler here also decides whether its menu item is enabled when its
// drop-down opens.
#include "ui/ui.h"

const MessageMap& CFlowappApp::messagemap() const {
    using A = CFlowappApp;
    static const MessageMap map = {
        oncommand<A, &A::OnCalcWater3D>(ID_CALC_WATER3D),
        oncommand<A, &A::OnCalcWater2D>(ID_CALC_WATER2D),
        oncommand<A, &A::OnCalcSediments>(ID_CALC_SEDIMENTS),
        oncommand<A, &A::OnCalcWaterQuality>(ID_CALC_WATERQUALITY),
        oncommand<A, &A::OnWriteXcyc>(ID_FILE_WRITEXCYC),
        oncommand<A, &A::OnReadConres>(ID_FILE_READCONRES),
        oncommand<A, &A::OnWriteConres>(ID_FILE_WRITECONRES),
        oncommand<A, &A::OnWriteResult>(ID_FILE_WRITERESULT),
        oncommand<A, &A::OnWriteKoordina>(ID_FILE_WRITEKOORDINA),
        oncommand<A, &A::OnReadXcyc>(ID_FILE_READXCYC),
        oncommand<A, &A::OnAppAbout>(ID_APP_ABOUT),
        oncommand<CWinApp, &CWinApp::OnFileNew>(ID_FILE_NEW),
        oncommand<CWinApp, &CWinApp::OnFileOpen>(ID_FILE_OPEN),
        oncommand<CWinApp, &CWinApp::OnFilePrintSetup>(ID_FILE_PRINT_SETUP),
    };
    return map;
}

namespace {
// Commands whose handlers are not built yet: each id reaches the class's pending handler.
template <class T> void pending(MessageMap& map, std::initializer_list<UINT> ids) {
    for (UINT id : ids) {
        map.push_back(oncommandrange<T, &T::OnPendingCommand>(id, id));
    }
}

template <class T> void pendingrange(MessageMap& map, UINT first, UINT last) {
    map.push_back(oncommandrange<T, &T::OnPendingCommand>(first, last));
}

MessageMap documentmap() {
    using D = CFlowappDoc;
    MessageMap map = {
        // View modes.
        oncommand<D, &D::OnViewUpdate>(ID_VIEW_UPDATE),
        oncommand<D, &D::OnViewText>(ID_VIEW_TEXT),
        oncommand<D, &D::OnViewMap>(ID_VIEW_MAP),
        oncommand<D, &D::OnViewCrossSection>(ID_VIEW_CROSSSECTION),
        oncommand<D, &D::OnViewLongitudinal>(ID_VIEW_LONGITUDINAL),
        oncommand<D, &D::OnViewGridEditor>(ID_VIEW_GRIDEDITOR),
        oncommand<D, &D::OnViewVerifyProfile>(ID_VIEW_VERIFYPROFILE),
        oncommand<D, &D::OnVerifyFile>(ID_VAR_VERIFYVECTORS),
        // Exit.
        oncommand<D, &D::OnFileExit>(ID_APP_EXIT),
        oncommand<D, &D::OnQuickExit>(ID_QUICKEXIT),
        // Tecplot exports of the plots: no repaint follows.
        {ID_FILE_TECPLOT3D, ID_FILE_TECPLOT3D, [](CCmdTarget*, UINT) { writetecplot3(); }},
        {ID_FILE_TECPLOT2D, ID_FILE_TECPLOT2D, [](CCmdTarget*, UINT) { writetecplot2(); }},
        {ID_FILE_TECPLOT2DXYZ, ID_FILE_TECPLOT2DXYZ, [](CCmdTarget*, UINT) { writetecplot4(); }},
    };
    // Pan, scale and level.
    pending<D>(map, {ID_MOVE_LEFT, ID_MOVE_RIGHT, ID_MOVE_UP, ID_MOVE_DOWN, ID_MOVE_FINELEFT,
                     ID_MOVE_FINERIGHT, ID_MOVE_FINEUP, ID_MOVE_FINEDOWN, ID_MOVE_BACK,
                     ID_SCALE_ENLARGE, ID_SCALE_SHRINK, ID_SCALE_FINEENLARGE, ID_SCALE_FINESHRINK,
                     ID_SCALE_THIN, ID_SCALE_THICK, ID_SCALE_HIGH, ID_SCALE_LOW, ID_SCALE_BACK,
                     ID_SCALE_VECTORENLARGE, ID_SCALE_VECTORSHRINK, ID_LEVEL_INCREASE,
                     ID_LEVEL_DECREASE});
    pendingrange<D>(map, ID_LEVEL_JUMP_FIRST, ID_LEVEL_JUMP_LAST);
    pendingrange<D>(map, ID_LEVEL_JUMP200_FIRST, ID_LEVEL_JUMP200_LAST);
    // Variables.
    pending<D>(map, {ID_VAR_VECTORS, ID_VAR_HORIZONTALVELOCITY, ID_VAR_VERTICALVELOCITY,
                     ID_VAR_PRESSURE, ID_VAR_KINEN, ID_VAR_EPSILON, ID_VAR_HORIZONTALEDDY,
                     ID_VAR_VERTICALEDDY, ID_VAR_GRID, ID_VAR_DEPTH, ID_VAR_BEDLEVELS,
                     ID_VAR_WATERLEVELS, ID_VAR_FROUDE, ID_VAR_DEPTHAVERAGED, ID_VAR_ROUGHNESS,
                     ID_VAR_BEDSHEAR, ID_VAR_BEDCHANGES, ID_VAR_BEDTHICKNESS,
                     ID_VAR_SECONDARYANGLE, ID_VAR_CONCENTRATION, ID_SIEVE_D90, ID_SIEVE_D50,
                     ID_SIEVE_INACTIVE_D50, ID_VAR_FRACTIONACTIVE, ID_VAR_FRACTIONINACTIVE,
                     ID_VAR_BEDFORMHEIGHT, ID_VAR_SEDIMENTGROUP, ID_VAR_POROSITY,
                     ID_VAR_VEGETATION});
    // Reynolds stresses, sediment sizes, water-quality components, verify projections.
    pending<D>(map, {ID_VAR_T11, ID_VAR_T12, ID_VAR_T13, ID_VAR_T21, ID_VAR_T22, ID_VAR_T23,
                     ID_VAR_T31, ID_VAR_T32, ID_VAR_T33, ID_VAR_SOURCEX, ID_VAR_SOURCEY,
                     ID_VAR_SOURCEZ});
    pendingrange<D>(map, ID_SIZE_SUM, ID_SIZE_10);
    pendingrange<D>(map, ID_SIZE_20, ID_SIZE_50);
    pending<D>(map, {ID_SIZE_INCREASE, ID_SIZE_DECREASE});
    pendingrange<D>(map, ID_WQ_FIRST, ID_WQ_LAST);
    pendingrange<D>(map, ID_VERIFYPROJ_FIRST, ID_VERIFYPROJ_LAST);
    // Legend and terrain-point interval.
    pending<D>(map, {ID_VIEW_LEGEND});
    pendingrange<D>(map, ID_VIEW_GEOINTERVAL_FIRST, ID_VIEW_GEOINTERVAL_LAST);
    // Files, grid implementation, bed interpolation and the grid-definition lists.
    pending<D>(map,
               {ID_FILE_READRESULT, ID_FILE_WRITECONTROL, ID_FILE_MAKEPOROSITY, ID_FILE_PARAVIEW,
                ID_FILE_OPENFOAM, ID_FILE_WRITEHABITAT, ID_GENERATE_IMPLEMENTATION,
                ID_DEFINE_DELETEATTRACTION, ID_DEFINE_DELETENOMOVE});
    pendingrange<D>(map, ID_BEDINTERP_FIRST, ID_BEDINTERP_LAST);
    return map;
}

MessageMap viewmap() {
    using V = CFlowappView;
    MessageMap map;
    // Printing and the clipboard.
    map.push_back(oncommandrange<CView, &CView::OnFilePrint>(ID_FILE_PRINT, ID_FILE_PRINT));
    map.push_back(
        oncommandrange<CView, &CView::OnFilePrint>(ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_DIRECT));
    map.push_back(oncommand<CView, &CView::OnFilePrintPreview>(ID_FILE_PRINT_PREVIEW));
    map.push_back(oncommand<V, &V::OnCopyClipboard>(ID_PRINT_CLIPBOARD));
    // Grid definition, grid generation, terrain points and grid files.
    pending<V>(map, {ID_DEFINE_COORDINATES, ID_DEFINE_ATTRACTSECTION, ID_DEFINE_ATTRACTPROFILE,
                     ID_DEFINE_ATTRACTSTREAM, ID_DEFINE_ATTRACTCROSS, ID_VIEW_GEODATA,
                     ID_DEFINE_NOMOVE, ID_FILE_READKOORDINAMOD, ID_VIEW_LINENUMBERS,
                     ID_GENERATE_BOUNDARY, ID_GENERATE_ELLIPTIC, ID_GENERATE_TRANSFINITEI,
                     ID_GENERATE_TRANSFINITEJ, ID_GENERATE_TRANSFINITEM, ID_GENERATE_AVERAGE,
                     ID_GENERATE_BEDINTERPOLATION});
    // Line colours, contour values and the parameter dialogs.
    pending<V>(map, {ID_VIEW_BLACKLINES, ID_SCALE_CONTOURVALUES, ID_INPUT_WATERPARAMETERS,
                     ID_INPUT_SEDIMENTPARAMETERS});
    return map;
}
} // namespace

const MessageMap& CFlowappDoc::messagemap() const {
    static const MessageMap map = documentmap();
    return map;
}

const MessageMap& CFlowappView::messagemap() const {
    static const MessageMap map = viewmap();
    return map;
}

const MessageMap& CEndDialog::messagemap() const {
    static const MessageMap map = {
        {IDOK, IDOK, [](CCmdTarget*, UINT) { CEndDialog::OnQuit(); }},
        oncommand<CEndDialog, &CEndDialog::OnQuitIfIdle>(IDC_END_IFIDLE),
    };
    return map;
}
