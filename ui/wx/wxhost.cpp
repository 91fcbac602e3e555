// wxWidgets windows behind the framework's frame, view and dialogs.
//
// The framework holds the state (menu texts and states, dialog texts, the client area); the
// windows here show it and report what the user does: a menu command or an accelerator goes
// to the frame's command routing, a drop-down about to open is first updated by the frame
// (items without a handler are disabled), a paint hands a device context to the view, a
// button of a dialog goes to the dialog's own handling.
#include "ui/wx/wxhost.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {
wxColour colourof(COLORREF colour) {
    return wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

std::vector<wxPoint> wxpoints(const CPoint* points, int count) {
    std::vector<wxPoint> converted;
    converted.reserve(count);
    for (int n = 0; n < count; n++) {
        converted.emplace_back(points[n].x, points[n].y);
    }
    return converted;
}

// A menu text as wxWidgets shows it. The key hint after a tab is shown as text only: the
// accelerators come from the frame's table, and wxWidgets would read the hint as a key of its
// own. An empty text stands as a blank place.
wxString menulabel(const std::string& text) {
    std::string shown;
    for (char c : text) {
        if (c == '\t') {
            shown += "    ";
        } else {
            shown += c;
        }
    }
    return shown.empty() ? wxString(" ") : wxString::FromUTF8(shown.c_str());
}

bool enabled(UINT state) {
    return (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

UINT modifiersof(const wxKeyEvent& event) {
    UINT modifiers = 0;
    if (event.ControlDown()) {
        modifiers |= FCONTROL;
    }
    if (event.ShiftDown()) {
        modifiers |= FSHIFT;
    }
    if (event.AltDown()) {
        modifiers |= FALT;
    }
    return modifiers;
}

// The virtual key of a wxWidgets key code, or 0. The keypad's arrows and page keys (NumLock
// off) are the same keys as the arrows and page keys.
UINT virtualkey(int code) {
    switch (code) {
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return VK_PRIOR;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return VK_NEXT;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        return VK_HOME;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        return VK_LEFT;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        return VK_RIGHT;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        return VK_UP;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        return VK_DOWN;
    case WXK_F7:
        return VK_F7;
    case WXK_F8:
        return VK_F8;
    case WXK_F10:
        return VK_F10;
    case WXK_F11:
        return VK_F11;
    case WXK_F12:
        return VK_F12;
    default:
        if (code >= 'a' && code <= 'z') {
            return static_cast<UINT>(code - 'a' + 'A');
        }
        if (code >= 'A' && code <= 'Z') {
            return static_cast<UINT>(code);
        }
        return 0;
    }
}

// ---- The view's window ----

class ViewWindow : public wxWindow, public WindowPeer {
  public:
    ViewWindow(wxWindow* parent, CView& model)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
          view(model) {
        SetBackgroundColour(*wxWHITE);
        SetBackgroundStyle(wxBG_STYLE_ERASE);
        Bind(wxEVT_PAINT, &ViewWindow::onpaint, this);
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            view.OnLButtonDown(0, CPoint{event.GetX(), event.GetY()});
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
            view.OnLButtonUp(0, CPoint{event.GetX(), event.GetY()});
        });
    }

    void invalidate(bool erase) override { Refresh(erase); }
    void update() override { Update(); }
    CRect clientrect() const override {
        wxSize size = GetClientSize();
        return CRect{0, 0, size.GetWidth(), size.GetHeight()};
    }

  private:
    // The painters draw on white over the whole client area. A repaint of a part only (where
    // a menu or a dialog lay) would leave the rest as it was and so join new numbers to old
    // ones in one line: the whole area is repainted then. The area is cleared first, so that
    // no earlier text shows through text of another length.
    void onpaint(wxPaintEvent&) {
        wxPaintDC target(this);
        const wxSize size = GetClientSize();
        // Once for each part repainted: where the toolkit never hands over the whole area (a
        // window partly off the screen) the repaints must not follow one another for ever.
        if (!GetUpdateRegion().GetBox().Contains(wxRect(size)) && !wholeasked) {
            wholeasked = true;
            Refresh(true);
        } else {
            wholeasked = false;
        }
        target.SetBackground(*wxWHITE_BRUSH);
        target.Clear();
        WxDC dc(target);
        view.invalid = false;
        view.paints++;
        view.paintwindow(dc);
    }

    CView& view;
    bool wholeasked = false; // a repaint of the whole area follows one of a part
};

// ---- The frame ----

class FrameWindow : public wxFrame, public WindowPeer {
  public:
    explicit FrameWindow(CFrameWnd& model)
        : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(model.windowtext.c_str()),
                  wxDefaultPosition, wxSize(900, 650)),
          frame(model) {
        wxMenuBar* bar = new wxMenuBar;
        for (CMenu::Item& entry : frame.menubar.items) {
            wxMenu* dropdown = entry.popup ? buildmenu(*entry.popup) : new wxMenu;
            bar->Append(dropdown, menulabel(entry.text));
        }
        SetMenuBar(bar);
        synctop();
        Bind(wxEVT_MENU_OPEN, &FrameWindow::onmenuopen, this);
        Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            auto command = commands.find(event.GetId());
            if (command != commands.end()) {
                frame.OnCmdMsg(command->second);
            }
        });
        Bind(wxEVT_CHAR_HOOK, &FrameWindow::onkey, this);
        Bind(wxEVT_CLOSE_WINDOW, &FrameWindow::onclose, this);
    }

    void invalidate(bool erase) override { Refresh(erase); }
    void update() override { Update(); }
    CRect clientrect() const override {
        wxSize size = GetClientSize();
        return CRect{0, 0, size.GetWidth(), size.GetHeight()};
    }
    void textchanged() override { SetTitle(wxString::FromUTF8(frame.windowtext.c_str())); }
    void menubarchanged() override {
        synctop();
        for (auto& [dropdown, model] : menus) {
            syncmenu(dropdown, *model);
        }
    }
    void systemmenuchanged() override { EnableCloseButton(frame.closeallowed()); }
    void show() override { Show(true); }

  private:
    wxMenu* buildmenu(CMenu& model) {
        wxMenu* dropdown = new wxMenu;
        menus[dropdown] = &model;
        for (CMenu::Item& entry : model.items) {
            if (entry.separator) {
                dropdown->AppendSeparator();
            } else if (entry.popup) {
                dropdown->AppendSubMenu(buildmenu(*entry.popup), menulabel(entry.text));
            } else {
                commands[wxmenuid(entry.id)] = entry.id;
                dropdown->Append(wxmenuid(entry.id), menulabel(entry.text));
            }
        }
        syncmenu(dropdown, model);
        return dropdown;
    }

    void synctop() {
        wxMenuBar* bar = GetMenuBar();
        const int count = std::min<int>(bar->GetMenuCount(), frame.menubar.GetMenuItemCount());
        for (int position = 0; position < count; position++) {
            const CMenu::Item& entry = frame.menubar.items[position];
            wxString label = menulabel(entry.text);
            if (bar->GetMenuLabel(position) != label) {
                bar->SetMenuLabel(position, label);
            }
            if (bar->IsEnabledTop(position) != enabled(entry.state)) {
                bar->EnableTop(position, enabled(entry.state));
            }
        }
    }

    static void syncmenu(wxMenu* dropdown, CMenu& model) {
        const int count = std::min<int>(dropdown->GetMenuItemCount(), model.GetMenuItemCount());
        for (int position = 0; position < count; position++) {
            const CMenu::Item& entry = model.items[position];
            wxMenuItem* item = dropdown->FindItemByPosition(position);
            if (entry.separator || item->IsSeparator()) {
                continue;
            }
            wxString label = menulabel(entry.text);
            if (item->GetItemLabel() != label) {
                item->SetItemLabel(label);
            }
            if (item->IsEnabled() != enabled(entry.state)) {
                item->Enable(enabled(entry.state));
            }
        }
    }

    // The drop-down and the drop-downs inside it are brought up to date together, whether or
    // not the toolkit reports the opening of each inner one.
    void prepare(wxMenu* dropdown, CMenu& model) {
        frame.OnInitMenuPopup(&model);
        syncmenu(dropdown, model);
        const int count = std::min<int>(dropdown->GetMenuItemCount(), model.GetMenuItemCount());
        for (int position = 0; position < count; position++) {
            wxMenuItem* item = dropdown->FindItemByPosition(position);
            if (model.items[position].popup && item->GetSubMenu() != nullptr) {
                prepare(item->GetSubMenu(), *model.items[position].popup);
            }
        }
    }

    void onmenuopen(wxMenuEvent& event) {
        auto found = menus.find(event.GetMenu());
        if (found != menus.end()) {
            prepare(found->first, *found->second);
        }
        event.Skip();
    }

    void onkey(wxKeyEvent& event) {
        UINT key = virtualkey(event.GetKeyCode());
        UINT command = key != 0 ? frame.translateaccelerator(modifiersof(event), key) : 0;
        if (command == 0) {
            event.Skip();
            return;
        }
        frame.OnCmdMsg(command);
    }

    // Without Close in the system menu the frame cannot be closed: File > Exit ends the
    // program.
    void onclose(wxCloseEvent& event) {
        if (event.CanVeto() && !frame.closeallowed()) {
            event.Veto();
            return;
        }
        Destroy();
    }

    CFrameWnd& frame;
    std::map<wxMenu*, CMenu*> menus;
    std::map<int, UINT> commands; // the command of each menu item, by its wxWidgets id
};

// ---- Dialogs ----

class DialogWindow : public wxDialog {
  public:
    explicit DialogWindow(CDialog& model)
        : wxDialog(nullptr, wxID_ANY, wxString::FromUTF8(model.windowtext.c_str())), dialog(model) {
        const DialogTemplate& layout = dialog.dialogtemplate();
        SetClientSize(ConvertDialogToPixels(wxSize(layout.cx, layout.cy)));
        for (const DialogControl& control : layout.controls) {
            wxPoint position = ConvertDialogToPixels(wxPoint(control.x, control.y));
            wxSize size = ConvertDialogToPixels(wxSize(control.cx, control.cy));
            wxWindow* window = makecontrol(control, position, size);
            controls.push_back({control, window});
        }
        Bind(wxEVT_CHAR_HOOK, &DialogWindow::onkey, this);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { press(IDCANCEL); });
        pushtexts();
    }

  private:
    struct Control {
        DialogControl layout;
        wxWindow* window;
    };

    // Fields, check boxes and buttons carry the template's control ids, so that they can be
    // found by them.
    wxWindow* makecontrol(const DialogControl& control, wxPoint position, wxSize size) {
        const wxString text = wxString::FromUTF8(control.text.c_str());
        const int id = control.id > 0 ? control.id : wxID_ANY;
        switch (control.kind) {
        case DialogControl::statictext:
            return new wxStaticText(this, wxID_ANY, text, position, size, wxST_NO_AUTORESIZE);
        case DialogControl::edit:
            return new wxTextCtrl(this, id, text, position, size);
        case DialogControl::checkbox:
            return new wxCheckBox(this, id, text, position, size);
        case DialogControl::icon:
            return new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION),
                                      position);
        case DialogControl::button:
        case DialogControl::defaultbutton: {
            wxButton* button = new wxButton(this, id, text, position, size);
            button->Bind(wxEVT_BUTTON, [this, id = control.id](wxCommandEvent&) { press(id); });
            if (control.kind == DialogControl::defaultbutton) {
                button->SetDefault();
            }
            return button;
        }
        }
        return nullptr;
    }

    // Texts and check marks from the framework's dialog to the windows, and back.
    void pushtexts() {
        for (Control& control : controls) {
            const int id = control.layout.id;
            // Labels without an id (several share the id -1) keep the template's text.
            if (id < 0) {
                continue;
            }
            const wxString text = wxString::FromUTF8(dialog.GetDlgItemText(id).c_str());
            if (auto* label = dynamic_cast<wxStaticText*>(control.window)) {
                label->SetLabelText(text);
                label->Wrap(label->GetSize().GetWidth());
            } else if (auto* edit = dynamic_cast<wxTextCtrl*>(control.window)) {
                edit->ChangeValue(text);
            } else if (auto* check = dynamic_cast<wxCheckBox*>(control.window)) {
                check->SetValue(dialog.IsDlgButtonChecked(id) != 0);
            }
        }
    }

    void pulltexts() {
        for (Control& control : controls) {
            const int id = control.layout.id;
            if (auto* edit = dynamic_cast<wxTextCtrl*>(control.window)) {
                dialog.SetDlgItemText(id, edit->GetValue().ToStdString());
            } else if (auto* check = dynamic_cast<wxCheckBox*>(control.window)) {
                dialog.CheckDlgButton(id, check->GetValue() ? 1 : 0);
            }
        }
    }

    void press(int id) {
        pulltexts();
        dialog.pressbutton(id);
        if (dialog.ended()) {
            EndModal(static_cast<int>(dialog.result()));
            return;
        }
        pushtexts();
        for (Control& control : controls) {
            if (control.layout.id == dialog.focus && control.window != nullptr) {
                control.window->SetFocus();
            }
        }
    }

    // Enter presses the default button, Escape cancels.
    void onkey(wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
            press(dialog.defaultbutton());
        } else if (event.GetKeyCode() == WXK_ESCAPE) {
            press(IDCANCEL);
        } else {
            event.Skip();
        }
    }

    CDialog& dialog;
    std::vector<Control> controls;
};

// ---- The host ----

class WxHost : public UiHost {
  public:
    // The focus goes back to the view once the last dialog has closed; a prompt or a dialog
    // opened from a dialog leaves the focus to the dialog beneath it.
    std::intptr_t runmodal(CDialog& dialog) override {
        dialog.OnInitDialog();
        {
            DialogWindow window(dialog);
            opendialogs++;
            window.ShowModal();
            opendialogs--;
        }
        if (opendialogs == 0) {
            focusview();
        }
        return dialog.result();
    }

    void messagebox(const std::string& text) override {
        wxMessageBox(wxString::FromUTF8(text.c_str()), "flowapp", wxOK | wxICON_EXCLAMATION);
        if (opendialogs == 0) {
            focusview();
        }
    }

    bool createframe(CFrameWnd& frame, CView& view) override {
        FrameWindow* window = new FrameWindow(frame);
        ViewWindow* canvas = new ViewWindow(window, view);
        frame.peer = window;
        view.peer = canvas;
        canvas->SetFocus();
        return true;
    }

    // GTK's print dialog comes with the job itself.
    bool prepareprinting(CPrintInfo& info) override { return true; }
    void print(CView& view, CPrintInfo& info) override { wxprint(view, info); }
    void printpreview(CView& view, CPrintInfo& info) override { wxprintpreview(view, info); }
    void printsetup() override { wxprintsetup(); }
    void copypicture(const CRect& size, const std::function<void(CDC&)>& paint) override {
        wxcopypicture(size, paint);
    }

  private:
    int opendialogs = 0;
};
} // namespace

void focusview() {
    CWinApp* app = AfxGetApp();
    CFrameWnd* frame = app != nullptr ? app->m_pMainWnd : nullptr;
    if (frame == nullptr || frame->activeview == nullptr) {
        return;
    }
    auto* top = dynamic_cast<wxWindow*>(frame->peer);
    auto* canvas = dynamic_cast<wxWindow*>(frame->activeview->peer);
    // While the print preview is up the main window is disabled and stays beneath it.
    if (top == nullptr || canvas == nullptr || !top->IsShown() || !top->IsEnabled()) {
        return;
    }
    top->Raise();
    canvas->SetFocus();
}

int wxmenuid(UINT command) {
    constexpr UINT LARGEST_MENU_ID = 0x7fff;
    constexpr UINT MENU_ID_SHIFT = 30000;
    return static_cast<int>(command >= LARGEST_MENU_ID ? command - MENU_ID_SHIFT : command);
}

UiHost& wxhost() {
    static WxHost host;
    return host;
}

// ---- Device context ----

WxDC::WxDC(wxDC& target) : dc(target) {}

void WxDC::originchanged() {
    const CPoint origin = GetWindowOrg();
    dc.SetLogicalOrigin(origin.x, origin.y);
}

void WxDC::usepen() {
    dc.SetPen(wxPen(colourof(currentpen().colour), currentpen().width));
}

void WxDC::drawline(CPoint from, CPoint to) {
    usepen();
    dc.DrawLine(from.x, from.y, to.x, to.y);
}

void WxDC::drawpolyline(const CPoint* points, int count) {
    usepen();
    std::vector<wxPoint> converted = wxpoints(points, count);
    dc.DrawLines(count, converted.data());
}

void WxDC::drawpolygon(const CPoint* points, int count) {
    usepen();
    const CBrush& brush = currentbrush();
    dc.SetBrush(brush.hollow ? *wxTRANSPARENT_BRUSH : wxBrush(colourof(brush.colour)));
    std::vector<wxPoint> converted = wxpoints(points, count);
    dc.DrawPolygon(count, converted.data());
}

// Each cubic segment is drawn as a polyline of short chords.
void WxDC::drawbezier(const CPoint* points, int count) {
    constexpr int CHORDS = 16;
    usepen();
    std::vector<wxPoint> curve;
    curve.emplace_back(points[0].x, points[0].y);
    for (int start = 0; start + 3 < count; start += 3) {
        const CPoint* p = points + start;
        for (int n = 1; n <= CHORDS; n++) {
            const double t = static_cast<double>(n) / CHORDS;
            const double s = 1.0 - t;
            const double x = s * s * s * p[0].x + 3 * s * s * t * p[1].x + 3 * s * t * t * p[2].x +
                             t * t * t * p[3].x;
            const double y = s * s * s * p[0].y + 3 * s * s * t * p[1].y + 3 * s * t * t * p[2].y +
                             t * t * t * p[3].y;
            curve.emplace_back(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        }
    }
    dc.DrawLines(static_cast<int>(curve.size()), curve.data());
}

void WxDC::drawtext(int x, int y, const std::string& textline) {
    dc.SetTextForeground(colourof(textcolour()));
    dc.DrawText(wxString::FromUTF8(textline.c_str()), x, y);
}
