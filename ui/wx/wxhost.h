// The wxWidgets back end of the window framework: windows behind the frame and the view, the
// menu bar and accelerators kept in step with the framework's menu, modal dialogs built from
// the dialog templates, and a device context that draws on a wxDC.
#pragma once

#include "ui/framework.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <functional>
#include <string>

class wxDC;

// The application of the window program: its initialisation opens the main window with this
// host; the program ends through the one process-end helper, never by returning from the
// event loop with calculation threads still running.
class NorukApp : public wxApp {
  public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

  private:
    wxTimer idle;
    wxTimer report;
};

// The host that shows the program's windows with wxWidgets. Valid once the wxWidgets
// application object exists.
UiHost& wxhost();

// The keys act on the view: after a dialog, a message box or the print preview the keyboard
// focus goes back to the view's window (GTK leaves it nowhere when the window that had it
// closes while the main window is disabled).
void focusview();

// The wxWidgets id of the menu item of a command: wxWidgets takes menu ids below 0x7fff only,
// and the program's commands lie above.
int wxmenuid(UINT command);

// A device context that draws on a wxWidgets context.
class WxDC : public CDC {
  public:
    explicit WxDC(wxDC& target);

  protected:
    void originchanged() override;
    void drawline(CPoint from, CPoint to) override;
    void drawpolyline(const CPoint* points, int count) override;
    void drawpolygon(const CPoint* points, int count) override;
    void drawbezier(const CPoint* points, int count) override;
    void drawtext(int x, int y, const std::string& textline) override;

  private:
    void usepen();
    wxDC& dc;
};

// ---- Printing and the clipboard ----

// The print job of the view: GTK's print dialog (which offers printing to a file) for
// Print...; the default printer for the job without dialog, or, when no printer is configured,
// a new PDF file printout_NNNNN.pdf in the working directory, named in the status text.
void wxprint(CView& view, CPrintInfo& info);
// The preview frame of the view's job; the frame's Print button opens the print dialog.
void wxprintpreview(CView& view, CPrintInfo& info);
// The printer set-up (paper, orientation, printer) of the later jobs.
void wxprintsetup();
// The printout of the view as a PDF file of the set-up's paper, laid out as on a printer's
// page; the file appears complete or not at all. False when it cannot be written.
bool printpdf(CView& view, CPrintInfo& info, const std::string& name);

// The picture as SVG text at the size given (the view box and the picture's width and height).
std::string svgpicture(const CRect& size, const std::function<void(CDC&)>& paint);
// Puts the picture on the clipboard as SVG and as a bitmap of the size given.
void wxcopypicture(const CRect& size, const std::function<void(CDC&)>& paint);
