// The toolkit-free part of the window framework: device-context state, menus, command
// routing, windows, document, view, frame and application.
#include "ui/framework.h"

#include "ui/resource.h"

#include <cstdio>

// ---- Device context ----

CPoint CDC::SetWindowOrg(int x, int y) {
    // The new origin is stored before the hook runs, so a back end reading GetWindowOrg inside
    // originchanged sees the new value; the old origin is returned so a painter can restore it.
    CPoint previous = origin;
    origin = {x, y};
    originchanged();
    return previous;
}

CPen CDC::SelectPen(const CPen& newpen) {
    // Like the other Select and Set calls, this returns the state it replaces, so a painter can
    // put it back when it is done.
    CPen previous = pen;
    pen = newpen;
    return previous;
}

CBrush CDC::SelectBrush(const CBrush& newbrush) {
    CBrush previous = brush;
    brush = newbrush;
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF colour) {
    COLORREF previous = text;
    text = colour;
    return previous;
}

CPoint CDC::MoveTo(int x, int y) {
    CPoint previous = position;
    position = {x, y};
    return previous;
}

void CDC::LineTo(int x, int y) {
    // The line starts at the current position, and the end point becomes the new current position,
    // so calls in a row draw a connected path: MoveTo(0,0), LineTo(10,0), LineTo(10,10) draws two
    // joined segments.
    drawline(position, {x, y});
    position = {x, y};
}

void CDC::Polyline(const CPoint* points, int count) {
    // Fewer than two points make no line, so nothing reaches the back end.
    if (count >= 2) {
        drawpolyline(points, count);
    }
}

void CDC::Polygon(const CPoint* points, int count) {
    if (count >= 2) {
        drawpolygon(points, count);
    }
}

// A poly-Bezier takes one start point and three points per segment.
void CDC::PolyBezier(const CPoint* points, int count) {
    // The count must be one start point plus whole groups of three: 4 and 7 are drawn, while 5 or
    // 6 are dropped without drawing anything.
    if (count >= 4 && (count - 1) % 3 == 0) {
        drawbezier(points, count);
    }
}

void CDC::TextOut(int x, int y, const std::string& textline) {
    drawtext(x, y, textline);
}

// ---- Menus ----

CMenu& CMenu::item(UINT id, const std::string& text, UINT state) {
    Item entry;
    entry.id = id;
    entry.text = text;
    entry.state = state;
    items.push_back(std::move(entry));
    return *this;
}

CMenu& CMenu::separator() {
    Item entry;
    entry.separator = true;
    items.push_back(std::move(entry));
    return *this;
}

CMenu& CMenu::popup(const std::string& text, CMenu submenu, UINT state) {
    Item entry;
    // A drop-down entry gets MENU_NOTFOUND as its id, and find by command skips drop-down entries,
    // so it can never match a command id itself.
    entry.id = MENU_NOTFOUND;
    entry.text = text;
    entry.state = state;
    entry.popup = std::make_unique<CMenu>(std::move(submenu));
    items.push_back(std::move(entry));
    return *this;
}

// Item holds its drop-down in a unique_ptr, so a CMenu cannot be copied; this builds a deep copy,
// recursing into each drop-down.
CMenu copymenu(const CMenu& menu) {
    CMenu copy;
    for (const CMenu::Item& entry : menu.items) {
        CMenu::Item duplicate;
        duplicate.id = entry.id;
        duplicate.text = entry.text;
        duplicate.state = entry.state;
        duplicate.separator = entry.separator;
        if (entry.popup) {
            duplicate.popup = std::make_unique<CMenu>(copymenu(*entry.popup));
        }
        copy.items.push_back(std::move(duplicate));
    }
    return copy;
}

CMenu* CMenu::GetSubMenu(int position) const {
    // Returns nullptr both for a position out of range and for an entry that has no drop-down.
    if (position < 0 || position >= GetMenuItemCount()) {
        return nullptr;
    }
    return items[position].popup.get();
}

const CMenu::Item* CMenu::find(UINT position, UINT flags) const {
    if ((flags & MF_BYPOSITION) != 0) {
        // By position, only this menu's own items are counted; nested drop-downs are not entered.
        return position < items.size() ? &items[position] : nullptr;
    }
    // By command, the search goes depth first: a match inside an earlier drop-down wins over a
    // later item of this menu with the same id.
    for (const Item& entry : items) {
        if (!entry.separator && !entry.popup && entry.id == position) {
            return &entry;
        }
        if (entry.popup) {
            if (const Item* inner = entry.popup->find(position, MF_BYCOMMAND)) {
                return inner;
            }
        }
    }
    return nullptr;
}

CMenu::Item* CMenu::find(UINT position, UINT flags) {
    // The non-const overload reuses the const search and casts the result back; this is sound
    // because this object is itself non-const.
    return const_cast<Item*>(static_cast<const CMenu*>(this)->find(position, flags));
}

bool CMenu::ModifyMenu(UINT position, UINT flags, UINT newid, const std::string& text) {
    Item* entry = find(position, flags);
    if (entry == nullptr) {
        return false;
    }
    // The flags replace the item's kind and state entirely: only MF_GRAYED and MF_DISABLED are
    // kept as state, so MF_BYCOMMAND|MF_GRAYED leaves state 1, and any earlier state bit not in
    // the flags is lost.
    entry->separator = (flags & MF_SEPARATOR) != 0;
    if (!entry->popup) {
        entry->id = newid;
    }
    entry->text = text;
    entry->state = flags & (MF_GRAYED | MF_DISABLED);
    return true;
}

bool CMenu::DeleteMenu(UINT position, UINT flags) {
    if ((flags & MF_BYPOSITION) != 0) {
        if (position >= items.size()) {
            return false;
        }
        // Erasing a drop-down entry also destroys its submenu, through the unique_ptr.
        items.erase(items.begin() + position);
        return true;
    }
    for (auto entry = items.begin(); entry != items.end(); ++entry) {
        if (!entry->separator && !entry->popup && entry->id == position) {
            items.erase(entry);
            return true;
        }
        // The recursive call deletes the item inside the drop-down, and the first hit ends the
        // search.
        if (entry->popup && entry->popup->DeleteMenu(position, MF_BYCOMMAND)) {
            return true;
        }
    }
    return false;
}

UINT CMenu::GetMenuState(UINT position, UINT flags) const {
    const Item* entry = find(position, flags);
    if (entry == nullptr) {
        return MENU_NOTFOUND;
    }
    // For example, a grayed drop-down entry yields 0x0011. MENU_NOTFOUND has every bit set, so
    // callers must compare against it before testing bits.
    return entry->state | (entry->separator ? MF_SEPARATOR : 0) | (entry->popup ? MF_POPUP : 0);
}

std::string CMenu::GetMenuString(UINT position, UINT flags) const {
    const Item* entry = find(position, flags);
    return entry == nullptr ? std::string() : entry->text;
}

int CMenu::findpopup(const std::string& text) const {
    for (int position = 0; position < GetMenuItemCount(); position++) {
        // The text must match exactly, mnemonic marks included, and plain items with the same text
        // are ignored.
        if (items[position].popup && items[position].text == text) {
            return position;
        }
    }
    return -1;
}

// ---- Command targets ----

const MessageMap& CCmdTarget::messagemap() const {
    // A target without its own map gets this shared empty map, so its OnCmdMsg always reports
    // false.
    static const MessageMap none;
    return none;
}

bool CCmdTarget::OnCmdMsg(UINT id, bool execute) {
    for (const CommandEntry& entry : messagemap()) {
        // The first entry whose range holds the id decides. Its handler casts the target to the
        // class the entry was made for, so a map may list only handlers of the target's own class.
        if (id >= entry.first && id <= entry.last) {
            if (execute) {
                entry.call(this, id);
            }
            return true;
        }
    }
    return false;
}

// ---- Windows ----

void CWnd::GetClientRect(CRect* rect) const {
    *rect = peer != nullptr ? peer->clientrect() : client;
}

void CWnd::SetWindowText(const std::string& text) {
    // Setting the same text again does not notify the peer.
    if (text == windowtext) {
        return;
    }
    windowtext = text;
    if (peer != nullptr) {
        peer->textchanged();
    }
}

void CWnd::Invalidate(bool erase) {
    invalid = true;
    // The counter counts every request, including ones that repeat while the window is already
    // invalid.
    invalidations++;
    if (peer != nullptr) {
        peer->invalidate(erase);
    }
}

void CWnd::UpdateWindow() {
    if (peer != nullptr) {
        peer->update();
        return;
    }
    // Headless: an invalid, visible window is painted now into the host's context.
    if (!invalid || !visible) {
        return;
    }
    // The flag is cleared even when the host has no context, so that repaint is dropped; paints
    // counts only the paints that were actually drawn.
    invalid = false;
    if (CDC* dc = uihost().headlessdc()) {
        paints++;
        paintwindow(*dc);
    }
}

void CWnd::RedrawWindow(UINT flags) {
    if ((flags & RDW_INVALIDATE) != 0) {
        // With the default flags, this invalidates with erase and then paints at once.
        Invalidate((flags & RDW_ERASE) != 0);
    }
    if ((flags & RDW_UPDATENOW) != 0) {
        UpdateWindow();
    }
}

void CWnd::ShowWindow(int command) {
    visible = true;
    if (peer != nullptr) {
        peer->show();
    }
}

// ---- Document and view ----

// The project is always the working directory: a document file given on the command line is
// opened (so that a missing one is reported) but nothing is read from it.
bool CDocument::OnOpenDocument(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    Serialize();
    return true;
}

void CDocument::UpdateAllViews(CView* sender) {
    // The one view is told unless it sent the change; a nullptr sender always reaches it.
    if (view != nullptr && view != sender) {
        view->OnUpdate(sender);
    }
}

// ---- Printing ----

bool CView::DoPreparePrinting(CPrintInfo* pInfo) {
    return uihost().prepareprinting(*pInfo);
}

void CView::OnFilePrint(UINT id) {
    CPrintInfo info;
    // The command id alone decides whether the job is direct; the headless host lets only direct
    // jobs and previews go on.
    info.m_bDirect = id == ID_FILE_PRINT_DIRECT;
    if (!OnPreparePrinting(&info)) {
        return;
    }
    uihost().print(*this, info);
}

void CView::OnFilePrintPreview() {
    CPrintInfo info;
    info.m_bPreview = true;
    if (!OnPreparePrinting(&info)) {
        return;
    }
    uihost().printpreview(*this, info);
}

void CView::printonpage(CDC& dc, const CRect& page, CPrintInfo& info) {
    OnBeginPrinting(&dc, &info);
    // The page number and drawing rectangle are set after OnBeginPrinting, so only OnPrint and
    // OnEndPrinting see the caller's page.
    info.m_nCurPage = 1;
    info.m_rectDraw = page;
    OnPrint(&dc, &info);
    OnEndPrinting(&dc, &info);
}

// ---- Frame ----

CFrameWnd::CFrameWnd() {
    systemmenu.item(0xF120, "&Restore")
        .item(0xF010, "&Move")
        .item(0xF000, "&Size")
        .item(0xF020, "Mi&nimize")
        .item(0xF030, "Ma&ximize")
        .separator()
        .item(SC_CLOSE, "&Close\tAlt+F4");
}

bool CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    return true;
}

bool CFrameWnd::LoadFrame(UINT resource) {
    CREATESTRUCT cs;
    // An override of PreCreateWindow can veto the frame before any resource is loaded; the style
    // it returns later decides the title form.
    if (!PreCreateWindow(cs)) {
        return false;
    }
    style = cs.style;
    menubar = loadmenu(resource);
    accelerators = loadaccelerators(resource);
    apptitle = loadstring(resource);
    return true;
}

void CFrameWnd::OnUpdateFrameTitle() {
    if ((style & FWS_ADDTOTITLE) != 0 && activedocument != nullptr) {
        // With the default style and a new document, the title is "Untitled - " followed by the
        // application title.
        SetWindowText(activedocument->GetTitle() + " - " + apptitle);
    } else {
        SetWindowText(apptitle);
    }
}

void CFrameWnd::ShowWindow(int command) {
    CWnd::ShowWindow(command);
    if (activeview != nullptr) {
        activeview->ShowWindow(command);
    }
}

void CFrameWnd::UpdateWindow() {
    CWnd::UpdateWindow();
    if (activeview != nullptr) {
        activeview->UpdateWindow();
    }
}

void CFrameWnd::DrawMenuBar() {
    menubarredraws++;
    if (peer != nullptr) {
        peer->menubarchanged();
    }
}

CMenu* CFrameWnd::GetSystemMenu(bool revert) {
    return &systemmenu;
}

bool CFrameWnd::closeallowed() const {
    return systemmenu.find(SC_CLOSE, MF_BYCOMMAND) != nullptr;
}

bool CFrameWnd::OnCmdMsg(UINT id, bool execute) {
    // The order is view, document, frame, then application; the first target with a handler ends
    // the search. With execute false, this only asks whether a handler exists.
    if (activeview != nullptr && activeview->OnCmdMsg(id, execute)) {
        return true;
    }
    if (activedocument != nullptr && activedocument->OnCmdMsg(id, execute)) {
        return true;
    }
    if (CWnd::OnCmdMsg(id, execute)) {
        return true;
    }
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, execute);
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup) {
    for (CMenu::Item& entry : popup->items) {
        if (entry.separator || entry.popup) {
            continue;
        }
        // An item with id 0 is always grayed. Because the state is overwritten, an earlier
        // MF_DISABLED on a handled item is cleared.
        bool handled = entry.id != 0 && OnCmdMsg(entry.id, false);
        entry.state = handled ? MF_ENABLED : MF_GRAYED;
    }
}

UINT CFrameWnd::translateaccelerator(UINT modifiers, UINT key) const {
    for (const Accelerator& accelerator : accelerators) {
        // The modifiers must match exactly: an entry for Ctrl plus a key is not sent by Ctrl+Shift
        // plus that key.
        if (accelerator.key == key && accelerator.modifiers == modifiers) {
            return accelerator.command;
        }
    }
    return 0;
}

// ---- Document template and application ----

CFrameWnd* CSingleDocTemplate::OpenDocumentFile(const std::string& path) {
    // Each call replaces the document, frame and view held so far, destroying the earlier ones.
    document.reset(makedocument());
    frame.reset(makeframe());
    view.reset(makeview());
    if (!frame->LoadFrame(resourceid)) {
        return nullptr;
    }
    CREATESTRUCT cs;
    if (!view->PreCreateWindow(cs)) {
        return nullptr;
    }
    // The links are set before createframe, so the host already sees a frame connected to its view
    // and document.
    view->document = document.get();
    view->frame = frame.get();
    document->view = view.get();
    frame->activeview = view.get();
    frame->activedocument = document.get();
    if (!uihost().createframe(*frame, *view)) {
        return nullptr;
    }
    // An empty path starts a new document; otherwise the file must open. On failure, nullptr is
    // returned, but the new objects stay owned by the template.
    bool opened = path.empty() ? document->OnNewDocument() : document->OnOpenDocument(path);
    if (!opened) {
        return nullptr;
    }
    frame->OnUpdateFrameTitle();
    // This runs last, after the title is set; by default it leads to OnUpdate and then Invalidate,
    // so the first paint waits for UpdateWindow.
    view->OnInitialUpdate();
    return frame.get();
}

namespace {
CWinApp* currentapp = nullptr;
} // namespace

CWinApp::CWinApp() {
    // The most recently constructed application becomes the one AfxGetApp returns.
    currentapp = this;
}

CWinApp::~CWinApp() {
    // An older application being destroyed does not clear a newer one.
    if (currentapp == this) {
        currentapp = nullptr;
    }
}

CWinApp* AfxGetApp() {
    return currentapp;
}

void CWinApp::AddDocTemplate(CSingleDocTemplate* newtemplate) {
    // The template takes ownership of the object; a second call deletes the first template.
    doctemplate.reset(newtemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const {
    // The first argument that is no switch names a document.
    for (const std::string& argument : arguments) {
        // Empty arguments are skipped. If no argument qualifies, the filename is left as it was.
        if (!argument.empty() && argument[0] != '-' && argument[0] != '/') {
            info.filename = argument;
            return;
        }
    }
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    if (!doctemplate) {
        return false;
    }
    // A failed open leaves m_pMainWnd as nullptr.
    m_pMainWnd = doctemplate->OpenDocumentFile(info.filename);
    return m_pMainWnd != nullptr;
}

// A new document of the single-document template: the document starts anew; the view shows
// the same global state.
void CWinApp::OnFileNew() {
    if (doctemplate && doctemplate->document && doctemplate->document->OnNewDocument()) {
        doctemplate->document->UpdateAllViews(nullptr);
    }
}

// No menu item or key sends the open command; the project is always the working directory.
void CWinApp::OnFileOpen() {}

void CWinApp::OnFilePrintSetup() {
    uihost().printsetup();
}

// ---- Host ----

namespace {
class HeadlessHost : public UiHost {
  public:
    std::intptr_t runmodal(CDialog& dialog) override {
        // OnInitDialog still runs, so the dialog's setup code takes effect before the dialog is
        // cancelled.
        dialog.OnInitDialog();
        dialog.EndDialog(IDCANCEL);
        return IDCANCEL;
    }
    void messagebox(const std::string& text) override {}
    // Success is reported without attaching peers, so the windows keep working on their plain
    // data.
    bool createframe(CFrameWnd& frame, CView& view) override { return true; }
};

HeadlessHost headless;
UiHost* currenthost = &headless;
} // namespace

UiHost& uihost() {
    return *currenthost;
}

void setuihost(UiHost* host) {
    // Passing nullptr restores the headless host.
    currenthost = host != nullptr ? host : &headless;
}
