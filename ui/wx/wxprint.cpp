// Printing, print preview, printer set-up and the clipboard picture with wxWidgets on GTK.
//
// A print job goes through one printout whose page hook hands the page's context and drawing
// rectangle to the view's print hooks; the preview shows the same printout. The drawing
// rectangle is the paper less a margin that every printer prints within, in page units of a
// screen pixel (a 96th of an inch): the painters place and size their labels, scale bars and
// legend in pixels of the window, so these print as large as the window shows them and clear
// of one another, while the picture itself fills the upper half of the page. Where the window
// is taller than that half page, the page unit shrinks until the window's height fits it, so
// that the picture is never drawn smaller than the window.
//
// Print... opens GTK's print dialog, which also offers printing to a file. GTK's print without
// a dialog searches the print services for the default printer and, with the CUPS back end
// loaded and no print service running, keeps searching for ever: so the job without dialog
// asks CUPS for a default printer first and, without one, writes the printout as a PDF file in
// the working directory instead, drawn onto a cairo PDF surface.
//
// The clipboard has no metafile on GTK: the picture goes there as SVG (the vector picture, at
// the client size) and as a bitmap of the same size, both drawn by the painters.
#include "ui/wx/wxhost.h"

#include "common/atomicfile.h"
#include "common/runstate.h"
#include "ui/recordingdc.h"
#include "ui/ui.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/dcsvg.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/paper.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {
constexpr double POINTS_PER_INCH = 72.0;
constexpr double MILLIMETRES_PER_INCH = 25.4;
// The pixel of a screen, the unit of SVG pictures and the largest page unit of a printout.
constexpr double SCREEN_PIXELS_PER_INCH = 96.0;
// Margin of a printed page on every side, inches: within what every printer prints.
constexpr double PAGE_MARGIN = 10.0 / MILLIMETRES_PER_INCH;
// The PDF printouts of a session are numbered from 0; the first free name is taken.
constexpr int PDF_NAMES = 100000;

// Printer, paper and orientation chosen in the printer set-up, for every later job.
wxPageSetupDialogData& pagesetup() {
    static wxPageSetupDialogData data;
    return data;
}

wxWindow* mainwindow() {
    return wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
}

// The painters write their labels in the context's font: a context without one (a graphics
// context over a cairo surface) gets the normal font.
void ensurefont(wxDC& dc) {
    if (!dc.GetFont().IsOk()) {
        dc.SetFont(*wxNORMAL_FONT);
    }
}

// Where the view's picture goes on a page: the drawing rectangle in page units (its corner at
// the margins' corner) and the page units per inch.
struct PageLayout {
    CRect drawing;
    double unitsperinch = SCREEN_PIXELS_PER_INCH;
};

// The layout of a paper of the given size (inches) for the view's window: page units of a
// screen pixel, or smaller ones where the window is taller than half the drawing rectangle.
PageLayout pagelayout(double paperwidth, double paperheight, const CView& view) {
    CRect client;
    view.GetClientRect(&client);
    const double width = std::max(paperwidth - 2.0 * PAGE_MARGIN, 1.0);
    const double height = std::max(paperheight - 2.0 * PAGE_MARGIN, 1.0);
    // The picture, half the drawing rectangle high, is at least the window's height.
    const int units = std::max(static_cast<int>(height * SCREEN_PIXELS_PER_INCH),
                               2 * std::max(client.Height(), 0));
    PageLayout layout;
    layout.unitsperinch = units / height;
    layout.drawing = CRect{0, 0, static_cast<int>(width * layout.unitsperinch), units};
    return layout;
}

// The printout of the view: one page, drawn by the view's print hooks.
class ViewPrintout : public wxPrintout {
  public:
    ViewPrintout(CView& view, const CPrintInfo& info)
        : wxPrintout("NORUK"), view(view), info(info) {}

    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage) override {
        *minPage = *maxPage = *fromPage = *toPage = 1;
    }

    void OnBeginPrinting() override {
        if (wxDC* target = GetDC()) {
            WxDC dc(*target);
            view.OnBeginPrinting(&dc, &info);
        }
    }

    bool OnPrintPage(int page) override {
        wxDC* target = GetDC();
        if (target == nullptr) {
            return false;
        }
        ensurefont(*target);
        // The page and the paper in printer pixels (the paper as the page where the printer
        // tells none), and the printer's pixels per inch.
        int width = 0;
        int height = 0;
        GetPageSizePixels(&width, &height);
        int ppix = 0;
        int ppiy = 0;
        GetPPIPrinter(&ppix, &ppiy);
        if (ppix <= 0 || ppiy <= 0 || width <= 0 || height <= 0) {
            return false;
        }
        wxRect paper = GetPaperRectPixels();
        if (paper.IsEmpty()) {
            paper = wxRect(0, 0, width, height);
        }
        // Device pixels per printer pixel: 1 on the printer, fewer on the preview's bitmap.
        double devicex = 1.0;
        double devicey = 1.0;
        int devicewidth = 0;
        int deviceheight = 0;
        target->GetSize(&devicewidth, &deviceheight);
        if (devicewidth > 0 && deviceheight > 0) {
            devicex = static_cast<double>(devicewidth) / width;
            devicey = static_cast<double>(deviceheight) / height;
        }
        const PageLayout layout = pagelayout(static_cast<double>(paper.GetWidth()) / ppix,
                                             static_cast<double>(paper.GetHeight()) / ppiy, view);
        target->SetDeviceOrigin(
            static_cast<wxCoord>((paper.GetLeft() + PAGE_MARGIN * ppix) * devicex),
            static_cast<wxCoord>((paper.GetTop() + PAGE_MARGIN * ppiy) * devicey));
        target->SetUserScale(ppix * devicex / layout.unitsperinch,
                             ppiy * devicey / layout.unitsperinch);
        info.m_nCurPage = static_cast<UINT>(page);
        info.m_rectDraw = layout.drawing;
        WxDC dc(*target);
        view.OnPrint(&dc, &info);
        return true;
    }

    void OnEndPrinting() override {
        // The hook draws nothing; the job may already have closed the page's context.
        RecordingDC none;
        view.OnEndPrinting(&none, &info);
    }

  private:
    CView& view;
    CPrintInfo info;
};

// Whether CUPS names a default printer that its scheduler knows. The library is the system's
// own, loaded only for this question; without it there is no printer.
bool defaultprinterexists() {
    void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (cups == nullptr) {
        return false;
    }
    // cupsGetNamedDest(server, name, instance): a null name asks for the default destination.
    using GetNamedDest = void* (*)(void*, const char*, const char*);
    using FreeDests = void (*)(int, void*);
    auto getdest = reinterpret_cast<GetNamedDest>(dlsym(cups, "cupsGetNamedDest"));
    auto freedests = reinterpret_cast<FreeDests>(dlsym(cups, "cupsFreeDests"));
    bool found = false;
    if (getdest != nullptr && freedests != nullptr) {
        void* destination = getdest(nullptr, nullptr, nullptr);
        found = destination != nullptr;
        if (found) {
            freedests(1, destination);
        }
    }
    dlclose(cups);
    return found;
}

// Page size of the printer set-up in inches, portrait or landscape; A4 where none is chosen.
void pageinches(double& width, double& height) {
    const wxPrintData& data = pagesetup().GetPrintData();
    wxPaperSize paper = data.GetPaperId();
    wxPrintPaperType* type = wxThePrintPaperDatabase->FindPaperType(paper);
    if (type == nullptr) {
        type = wxThePrintPaperDatabase->FindPaperType(wxPAPER_A4);
    }
    const wxSize tenths = type->GetSize(); // tenths of a millimetre
    width = tenths.GetWidth() / 10.0 / MILLIMETRES_PER_INCH;
    height = tenths.GetHeight() / 10.0 / MILLIMETRES_PER_INCH;
    if (data.GetOrientation() == wxLANDSCAPE) {
        std::swap(width, height);
    }
}

cairo_status_t writetofile(void* closure, const unsigned char* data, unsigned int length) {
    FILE* out = static_cast<FILE*>(closure);
    return std::fwrite(data, 1, length, out) == length ? CAIRO_STATUS_SUCCESS
                                                       : CAIRO_STATUS_WRITE_ERROR;
}

std::string nextpdfname() {
    char name[40];
    for (int number = 0; number < PDF_NAMES; number++) {
        std::snprintf(name, sizeof name, "printout_%05d.pdf", number);
        if (!std::filesystem::exists(name)) {
            break;
        }
    }
    return name;
}

// The job without a printer: the PDF file, its name in the status text; a file that cannot be
// written is named in the warning dialog, and nothing of it is left.
void printtonewpdf(CView& view, CPrintInfo& info) {
    const std::string name = nextpdfname();
    if (printpdf(view, info, name)) {
        set_statustext("no printer: printout written to '%s' ", name.c_str());
        return;
    }
    set_statustext("cannot write file '%s' ", name.c_str());
    Cwarning warning;
    warning.DoModal();
}

// The SVG picture as text: wxSVGFileDC writes a file, complete when the context is gone.
std::string svgtext(const CRect& size, const std::function<void(CDC&)>& paint) {
    const wxString path = wxFileName::CreateTempFileName("noruk-picture");
    if (path.empty()) {
        return "";
    }
    {
        // At 96 per inch, the pixel of SVG and CSS: the picture's width and height are the
        // client area's in pixels.
        wxSVGFileDC target(path, size.Width(), size.Height(), SCREEN_PIXELS_PER_INCH);
        WxDC dc(target);
        paint(dc);
    }
    std::ifstream file(path.ToStdString(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    file.close();
    wxRemoveFile(path);
    return text.str();
}
} // namespace

bool printpdf(CView& view, CPrintInfo& info, const std::string& name) {
    double widthinches = 0.0;
    double heightinches = 0.0;
    pageinches(widthinches, heightinches);
    AtomicFile file(name.c_str());
    if (!file.is_open()) {
        return false;
    }
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        writetofile, file.get(), widthinches * POINTS_PER_INCH, heightinches * POINTS_PER_INCH);
    cairo_t* context = cairo_create(surface);
    // The page units from the corner of the margins, as on the page of a printer.
    const PageLayout layout = pagelayout(widthinches, heightinches, view);
    cairo_translate(context, PAGE_MARGIN * POINTS_PER_INCH, PAGE_MARGIN * POINTS_PER_INCH);
    cairo_scale(context, POINTS_PER_INCH / layout.unitsperinch,
                POINTS_PER_INCH / layout.unitsperinch);
    {
        wxGraphicsContext* graphics =
            wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(context);
        // This context reports a size of 0 x 0: the page is given by its paper size.
        wxGCDC target(graphics);
        ensurefont(target);
        WxDC dc(target);
        view.printonpage(dc, layout.drawing, info);
    }
    cairo_destroy(context);
    cairo_surface_finish(surface);
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written && file.commit();
}

void wxprint(CView& view, CPrintInfo& info) {
    if (info.m_bDirect && !defaultprinterexists()) {
        printtonewpdf(view, info);
        return;
    }
    wxPrintDialogData data(pagesetup().GetPrintData());
    wxPrinter printer(&data);
    ViewPrintout printout(view, info);
    // GTK's dialog prints (or writes the file it offers) itself; a cancelled dialog prints
    // nothing and reports nothing.
    if (printer.Print(mainwindow(), &printout, !info.m_bDirect)) {
        pagesetup().SetPrintData(printer.GetPrintDialogData().GetPrintData());
    }
    focusview();
}

void wxprintpreview(CView& view, CPrintInfo& info) {
    wxPrintDialogData data(pagesetup().GetPrintData());
    CPrintInfo printing = info;
    printing.m_bPreview = false;
    auto* preview =
        new wxPrintPreview(new ViewPrintout(view, info), new ViewPrintout(view, printing), &data);
    if (!preview->IsOk()) {
        delete preview;
        return;
    }
    auto* frame = new wxPreviewFrame(preview, mainwindow(), "Print Preview", wxDefaultPosition,
                                     wxSize(800, 700));
    frame->Centre();
    frame->Initialize();
    // The main window is enabled again only as the preview closes; the focus follows after.
    frame->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
        event.Skip();
        wxTheApp->CallAfter([] { focusview(); });
    });
    frame->Show();
}

void wxprintsetup() {
    wxPageSetupDialog dialog(mainwindow(), &pagesetup());
    if (dialog.ShowModal() == wxID_OK) {
        pagesetup() = dialog.GetPageSetupDialogData();
    }
    focusview();
}

std::string svgpicture(const CRect& size, const std::function<void(CDC&)>& paint) {
    return svgtext(size, paint);
}

void wxcopypicture(const CRect& size, const std::function<void(CDC&)>& paint) {
    const std::string svg = svgtext(size, paint);
    wxBitmap bitmap(std::max(size.Width(), 1), std::max(size.Height(), 1), 24);
    {
        wxMemoryDC target(bitmap);
        target.SetBackground(*wxWHITE_BRUSH);
        target.Clear();
        WxDC dc(target);
        paint(dc);
    }
    auto* picture = new wxDataObjectComposite;
    auto* vector = new wxCustomDataObject(wxDataFormat("image/svg+xml"));
    vector->SetData(svg.size(), svg.data());
    picture->Add(vector, true);
    picture->Add(new wxBitmapDataObject(bitmap));
    if (!wxTheClipboard->Open()) {
        delete picture;
        return;
    }
    wxTheClipboard->SetData(picture);
    wxTheClipboard->Close();
    // A clipboard manager, where one runs, keeps the picture after the program ends.
    wxTheClipboard->Flush();
}
