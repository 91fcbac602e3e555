// The message maps of the application, the document, the view and the dialogs: which class
// handles which command. A command goes to the view first, then the document, the frame (which
// has none) and the application; an id that an earlier one handles never reaches a later one.
// Whether a command has a handler here also decides whether its menu item is enabled when its
// drop-down opens: an item without one is disabled. The maps are grouped by menu.
#include "ui/ui.h"

const MessageMap& CFlowappApp::messagemap() const {
    using A = CFlowappApp;
    // Built once, on the first call, as a function-local static; every later call returns the same
    // map. The last three entries bind the handlers of the CWinApp base, so New, Open and Print
    // Setup are served by the library's own code.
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
    // The map is returned by reference, so callers share the one static object and never copy it.
    return map;
}

namespace {
// One handler for each of the commands.
template <class T, void (T::*handler)(UINT)>
void each(MessageMap& map, std::initializer_list<UINT> ids) {
    // Each id of the list becomes its own entry, in the order given; an empty list adds nothing.
    for (UINT id : ids) {
        // A range from the id to itself, rather than oncommand, because the handler takes the
        // UINT: it receives the id that fired and tells the commands apart by it.
        map.push_back(oncommandrange<T, handler>(id, id));
    }
}

// Built in two steps: the entries of the initializer list first, then the groups that share one
// handler, appended by each() below. The result is stored once in the static of
// CFlowappDoc::messagemap.
MessageMap documentmap() {
    using D = CFlowappDoc;
    // The four bed interpolation commands are consecutive ids counted from ID_BEDINTERP_FIRST,
    // each with its own handler, and OnLevelJump serves two separate id ranges, which it tells
    // apart by testing the id against each range.
    MessageMap map = {
        // File.
        oncommand<D, &D::OnFileExit>(ID_APP_EXIT),
        oncommand<D, &D::OnQuickExit>(ID_QUICKEXIT),
        // The exchange files and the Tecplot exports of the plots: no repaint follows.
        oncommand<D, &D::OnWriteTecplot3D>(ID_FILE_TECPLOT3D),
        oncommand<D, &D::OnWriteTecplot2D>(ID_FILE_TECPLOT2D),
        oncommand<D, &D::OnWriteTecplot2Dxyz>(ID_FILE_TECPLOT2DXYZ),
        oncommand<D, &D::OnReadResult>(ID_FILE_READRESULT),
        oncommand<D, &D::OnWriteControlNew>(ID_FILE_WRITECONTROL),
        oncommand<D, &D::OnMakePorosity>(ID_FILE_MAKEPOROSITY),
        oncommand<D, &D::OnWriteParaview>(ID_FILE_PARAVIEW),
        oncommand<D, &D::OnWriteOpenFoam>(ID_FILE_OPENFOAM),
        oncommand<D, &D::OnWriteHabitat>(ID_FILE_WRITEHABITAT),
        // View.
        oncommand<D, &D::OnViewUpdate>(ID_VIEW_UPDATE),
        oncommand<D, &D::OnViewText>(ID_VIEW_TEXT),
        oncommand<D, &D::OnViewMap>(ID_VIEW_MAP),
        oncommand<D, &D::OnViewCrossSection>(ID_VIEW_CROSSSECTION),
        oncommand<D, &D::OnViewLongitudinal>(ID_VIEW_LONGITUDINAL),
        oncommand<D, &D::OnViewGridEditor>(ID_VIEW_GRIDEDITOR),
        oncommand<D, &D::OnViewVerifyProfile>(ID_VIEW_VERIFYPROFILE),
        oncommand<D, &D::OnViewLegend>(ID_VIEW_LEGEND),
        oncommandrange<D, &D::OnGeodataInterval>(ID_VIEW_GEOINTERVAL_FIRST,
                                                 ID_VIEW_GEOINTERVAL_LAST),
        // Variable.
        oncommand<D, &D::OnVariableBedChanges>(ID_VAR_BEDCHANGES),
        oncommand<D, &D::OnVariableVegetation>(ID_VAR_VEGETATION),
        oncommandrange<D, &D::OnSedimentSize>(ID_SIZE_SUM, ID_SIZE_10),
        oncommandrange<D, &D::OnSedimentSizeLarge>(ID_SIZE_20, ID_SIZE_50),
        oncommand<D, &D::OnSedimentSizeIncrease>(ID_SIZE_INCREASE),
        oncommand<D, &D::OnSedimentSizeDecrease>(ID_SIZE_DECREASE),
        oncommandrange<D, &D::OnWaterQuality>(ID_WQ_FIRST, ID_WQ_LAST),
        oncommand<D, &D::OnVerifyVectors>(ID_VAR_VERIFYVECTORS),
        oncommandrange<D, &D::OnVerifyProjection>(ID_VERIFYPROJ_FIRST, ID_VERIFYPROJ_LAST),
        // Level/Section.
        oncommand<D, &D::OnLevelIncrease>(ID_LEVEL_INCREASE),
        oncommand<D, &D::OnLevelDecrease>(ID_LEVEL_DECREASE),
        oncommandrange<D, &D::OnLevelJump>(ID_LEVEL_JUMP_FIRST, ID_LEVEL_JUMP_LAST),
        oncommandrange<D, &D::OnLevelJump>(ID_LEVEL_JUMP200_FIRST, ID_LEVEL_JUMP200_LAST),
        // Scale.
        oncommand<D, &D::OnScaleBack>(ID_SCALE_BACK),
        oncommand<D, &D::OnScaleFit>(ID_SCALE_FIT),
        // Move.
        oncommand<D, &D::OnMoveBack>(ID_MOVE_BACK),
        // Generate.
        oncommand<D, &D::OnImplementation>(ID_GENERATE_IMPLEMENTATION),
        oncommand<D, &D::OnBedInterpDefault>(ID_BEDINTERP_FIRST),
        oncommand<D, &D::OnBedInterpMinimum>(ID_BEDINTERP_FIRST + 1),
        oncommand<D, &D::OnBedInterpCrossSections1>(ID_BEDINTERP_FIRST + 2),
        oncommand<D, &D::OnBedInterpCrossSections2>(ID_BEDINTERP_FIRST + 3),
        // Define.
        oncommand<D, &D::OnDeleteLastAttraction>(ID_DEFINE_DELETEATTRACTION),
        oncommand<D, &D::OnDeleteLastNoMovePoint>(ID_DEFINE_DELETENOMOVE),
    };
    // Variable.
    each<D, &D::OnVariable>(map, {ID_VAR_VECTORS,
                                  ID_VAR_HORIZONTALVELOCITY,
                                  ID_VAR_VERTICALVELOCITY,
                                  ID_VAR_PRESSURE,
                                  ID_VAR_KINEN,
                                  ID_VAR_EPSILON,
                                  ID_VAR_HORIZONTALEDDY,
                                  ID_VAR_VERTICALEDDY,
                                  ID_VAR_GRID,
                                  ID_VAR_DEPTH,
                                  ID_VAR_BEDLEVELS,
                                  ID_VAR_WATERLEVELS,
                                  ID_VAR_FROUDE,
                                  ID_VAR_DEPTHAVERAGED,
                                  ID_VAR_ROUGHNESS,
                                  ID_VAR_BEDSHEAR,
                                  ID_VAR_BEDTHICKNESS,
                                  ID_VAR_SECONDARYANGLE,
                                  ID_VAR_CONCENTRATION,
                                  ID_VAR_FRACTIONACTIVE,
                                  ID_VAR_FRACTIONINACTIVE,
                                  ID_VAR_BEDFORMHEIGHT,
                                  ID_VAR_SEDIMENTGROUP,
                                  ID_VAR_POROSITY});
    // The three sieve commands share OnSieve, which gets the id of the chosen one.
    each<D, &D::OnSieve>(map, {ID_SIEVE_D90, ID_SIEVE_D50, ID_SIEVE_INACTIVE_D50});
    // Twelve ids share OnStress; like every each() group they reach the handler with their own id
    // as its argument.
    each<D, &D::OnStress>(map, {ID_VAR_T11, ID_VAR_T12, ID_VAR_T13, ID_VAR_T21, ID_VAR_T22,
                                ID_VAR_T23, ID_VAR_T31, ID_VAR_T32, ID_VAR_T33, ID_VAR_SOURCEX,
                                ID_VAR_SOURCEY, ID_VAR_SOURCEZ});
    // Scale.
    each<D, &D::OnZoom>(
        map, {ID_SCALE_ENLARGE, ID_SCALE_SHRINK, ID_SCALE_FINEENLARGE, ID_SCALE_FINESHRINK});
    // OnStretch looks the id up in its table of factors and acts only in the cross-section and the
    // profile views; elsewhere it still asks for a repaint.
    each<D, &D::OnStretch>(map, {ID_SCALE_THIN, ID_SCALE_THICK, ID_SCALE_HIGH, ID_SCALE_LOW});
    // With the two vector ids OnVectorScale picks enlarge or shrink; in the profile views it may
    // scale a profile curve instead of the arrows.
    each<D, &D::OnVectorScale>(map, {ID_SCALE_VECTORENLARGE, ID_SCALE_VECTORSHRINK});
    // Move.
    each<D, &D::OnPan>(map,
                       {ID_MOVE_LEFT, ID_MOVE_RIGHT, ID_MOVE_UP, ID_MOVE_DOWN, ID_MOVE_FINELEFT,
                        ID_MOVE_FINERIGHT, ID_MOVE_FINEUP, ID_MOVE_FINEDOWN});
    // Returned by value: the caller's static takes the finished map.
    return map;
}

// The view's map is consulted first on the route, so any id listed here is handled by the view and
// never reaches the document or the application.
MessageMap viewmap() {
    using V = CFlowappView;
    // Print and print-without-dialog both go to CView::OnFilePrint through one-id ranges, so the
    // handler receives the id and can tell the two apart; the preview is a plain oncommand binding
    // of the base class.
    return {
        // File.
        oncommand<V, &V::OnReadKoordinaMod>(ID_FILE_READKOORDINAMOD),
        // View.
        oncommand<V, &V::OnBlackLines>(ID_VIEW_BLACKLINES),
        oncommand<V, &V::OnGeodataPoints>(ID_VIEW_GEODATA),
        oncommand<V, &V::OnLineNumbers>(ID_VIEW_LINENUMBERS),
        // Input Edit.
        oncommand<V, &V::OnWaterpar>(ID_INPUT_WATERPARAMETERS),
        oncommand<V, &V::OnSedimentPar>(ID_INPUT_SEDIMENTPARAMETERS),
        // Scale.
        oncommand<V, &V::OnContourValues>(ID_SCALE_CONTOURVALUES),
        // Generate.
        oncommand<V, &V::OnGenerateBoundary>(ID_GENERATE_BOUNDARY),
        oncommand<V, &V::OnGenerateElliptic>(ID_GENERATE_ELLIPTIC),
        oncommand<V, &V::OnTransfiniteI>(ID_GENERATE_TRANSFINITEI),
        oncommand<V, &V::OnTransfiniteJ>(ID_GENERATE_TRANSFINITEJ),
        oncommand<V, &V::OnTransfiniteM>(ID_GENERATE_TRANSFINITEM),
        oncommand<V, &V::OnGenerateAverage>(ID_GENERATE_AVERAGE),
        oncommand<V, &V::OnBedInterpolation>(ID_GENERATE_BEDINTERPOLATION),
        // Define.
        oncommand<V, &V::OnGiveCoordinates>(ID_DEFINE_COORDINATES),
        oncommand<V, &V::OnNoMovePointsMode>(ID_DEFINE_NOMOVE),
        oncommand<V, &V::OnAttractCrossSection>(ID_DEFINE_ATTRACTSECTION),
        oncommand<V, &V::OnAttractLongProfile>(ID_DEFINE_ATTRACTPROFILE),
        oncommand<V, &V::OnAttractPointStream>(ID_DEFINE_ATTRACTSTREAM),
        oncommand<V, &V::OnAttractPointCrossStream>(ID_DEFINE_ATTRACTCROSS),
        // Print: Print... and the print without dialog (told apart by the id), the preview and
        // the copy to the clipboard.
        oncommandrange<CView, &CView::OnFilePrint>(ID_FILE_PRINT, ID_FILE_PRINT),
        oncommandrange<CView, &CView::OnFilePrint>(ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_DIRECT),
        oncommand<CView, &CView::OnFilePrintPreview>(ID_FILE_PRINT_PREVIEW),
        oncommand<V, &V::OnCopyClipboard>(ID_PRINT_CLIPBOARD),
    };
}
} // namespace

// The document's map comes from documentmap(), built on the first call only.
const MessageMap& CFlowappDoc::messagemap() const {
    // A function-local static, so documentmap() runs once and its vector is shared by all later
    // lookups.
    static const MessageMap map = documentmap();
    return map;
}

// Same pattern as the document: viewmap() is evaluated once and kept for the life of the program.
const MessageMap& CFlowappView::messagemap() const {
    static const MessageMap map = viewmap();
    return map;
}

// The end dialog handles two commands: OK quits at once, the IDC_END_IFIDLE button quits only
// through OnQuitIfIdle. Any other id has no entry here.
const MessageMap& CEndDialog::messagemap() const {
    // OK is written as a raw entry of first id, last id and handler: the lambda ignores both the
    // target and the id and calls OnQuit without an object, because it is called through the class
    // name alone.
    static const MessageMap map = {
        {IDOK, IDOK, [](CCmdTarget*, UINT) { CEndDialog::OnQuit(); }},
        oncommand<CEndDialog, &CEndDialog::OnQuitIfIdle>(IDC_END_IFIDLE),
    };
    // As with the other maps, every call returns the same static object.
    return map;
}
