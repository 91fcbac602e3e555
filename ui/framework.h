// The window framework of NORUK: a thin document/view layer of our own over a windowing
// toolkit. It keeps the shape that the window code is written against (an application object,
// one document, one view, one frame with its menu bar and accelerators, modal dialogs with data
// exchange and validation, painting through a device context) and holds all window
// state as plain data, so that commands, menus, dialogs and painters run without a display.
// A toolkit back end (ui/wx/) attaches peers to the windows and shows the dialogs; without one
// the layer runs headless: repaints go to the host's device context, if it has one, and modal
// dialogs are answered by the host.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using UINT = unsigned int;
using COLORREF = std::uint32_t;

inline constexpr COLORREF RGB(int red, int green, int blue) {
    return static_cast<COLORREF>((red & 0xff) | ((green & 0xff) << 8) | ((blue & 0xff) << 16));
}
inline constexpr int GetRValue(COLORREF colour) {
    return static_cast<int>(colour & 0xff);
}
inline constexpr int GetGValue(COLORREF colour) {
    return static_cast<int>((colour >> 8) & 0xff);
}
inline constexpr int GetBValue(COLORREF colour) {
    return static_cast<int>((colour >> 16) & 0xff);
}

struct CPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CPoint&) const = default;
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// ---- Device context ----

// A solid pen; width in device units.
struct CPen {
    COLORREF colour = RGB(0, 0, 0);
    int width = 1;
    bool operator==(const CPen&) const = default;
};

// The fill of polygons: a solid colour, or none.
struct CBrush {
    COLORREF colour = RGB(255, 255, 255);
    bool hollow = false;
    bool operator==(const CBrush&) const = default;
};

// What the painters draw on: the screen, a printer page or a picture for the clipboard. The
// painters work in device units; the window origin shifts the logical coordinates (a device
// point is the logical point minus the origin). A new context has the black pen of width 1, a
// white brush, black text, the origin at (0, 0) and the current position at (0, 0).
class CDC {
  public:
    virtual ~CDC() = default;

    CPoint SetWindowOrg(int x, int y);
    CPoint GetWindowOrg() const { return origin; }
    CPen SelectPen(const CPen& pen);
    CBrush SelectBrush(const CBrush& brush);
    COLORREF SetTextColor(COLORREF colour);
    const CPen& currentpen() const { return pen; }
    const CBrush& currentbrush() const { return brush; }
    COLORREF textcolour() const { return text; }

    CPoint MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const CPoint* points, int count);
    void Polygon(const CPoint* points, int count);
    void PolyBezier(const CPoint* points, int count);
    void TextOut(int x, int y, const std::string& textline);

  protected:
    // The back end draws with the state above already in place; points are logical.
    virtual void originchanged() {}
    virtual void drawline(CPoint from, CPoint to) = 0;
    virtual void drawpolyline(const CPoint* points, int count) = 0;
    virtual void drawpolygon(const CPoint* points, int count) = 0;
    virtual void drawbezier(const CPoint* points, int count) = 0;
    virtual void drawtext(int x, int y, const std::string& textline) = 0;

  private:
    CPoint origin;
    CPoint position;
    CPen pen;
    CBrush brush;
    COLORREF text = RGB(0, 0, 0);
};

// ---- Menus ----

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MENU_NOTFOUND = 0xFFFFFFFFu;
inline constexpr UINT SC_CLOSE = 0xF060;

// A menu: a menu bar, a drop-down or a system menu. Items are reached by position or by
// command id (searched through the drop-downs below, the first match counting).
class CMenu {
  public:
    struct Item {
        UINT id = 0;
        std::string text;
        UINT state = 0; // MF_GRAYED, MF_DISABLED
        bool separator = false;
        std::unique_ptr<CMenu> popup;
    };

    // Building, as a menu resource does.
    CMenu& item(UINT id, const std::string& text, UINT state = 0);
    CMenu& separator();
    CMenu& popup(const std::string& text, CMenu submenu, UINT state = 0);

    int GetMenuItemCount() const { return static_cast<int>(items.size()); }
    CMenu* GetSubMenu(int position) const;
    // Changes text, command id and state of an item; a drop-down entry keeps its drop-down.
    bool ModifyMenu(UINT position, UINT flags, UINT newid, const std::string& text);
    bool DeleteMenu(UINT position, UINT flags);
    // MENU_NOTFOUND when there is no such item.
    UINT GetMenuState(UINT position, UINT flags) const;
    std::string GetMenuString(UINT position, UINT flags) const;

    Item* find(UINT position, UINT flags);
    const Item* find(UINT position, UINT flags) const;
    // Position of the drop-down entry whose text is given (mnemonic marks included), or -1.
    int findpopup(const std::string& text) const;

    std::vector<Item> items;
};

CMenu copymenu(const CMenu& menu);

// A keyboard accelerator: virtual key with modifiers, and the command it sends.
inline constexpr UINT FCONTROL = 0x08;
inline constexpr UINT FSHIFT = 0x04;
inline constexpr UINT FALT = 0x10;
enum VirtualKey : UINT {
    VK_PRIOR = 0x21, // PgUp
    VK_NEXT = 0x22,  // PgDn
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
};
struct Accelerator {
    UINT modifiers = 0;
    UINT key = 0; // a VirtualKey or a capital letter 'A'..'Z'
    UINT command = 0;
};

// ---- Command targets and message maps ----

class CCmdTarget;
// One entry of a message map: the commands first..last and the handler that receives them.
struct CommandEntry {
    UINT first;
    UINT last;
    void (*call)(CCmdTarget* target, UINT id);
};
using MessageMap = std::vector<CommandEntry>;

template <class T, void (T::*handler)()> CommandEntry oncommand(UINT id) {
    return {id, id, [](CCmdTarget* target, UINT) { (static_cast<T*>(target)->*handler)(); }};
}
template <class T, void (T::*handler)(UINT)> CommandEntry oncommandrange(UINT first, UINT last) {
    return {first, last,
            [](CCmdTarget* target, UINT id) { (static_cast<T*>(target)->*handler)(id); }};
}

class CCmdTarget {
  public:
    virtual ~CCmdTarget() = default;
    // Runs the handler of the command (execute) or only tells whether there is one.
    virtual bool OnCmdMsg(UINT id, bool execute = true);

  protected:
    virtual const MessageMap& messagemap() const;
};

// ---- Windows ----

// What a toolkit puts behind a window.
class WindowPeer {
  public:
    virtual ~WindowPeer() = default;
    virtual void invalidate(bool erase) = 0;
    virtual void update() = 0;
    virtual CRect clientrect() const = 0;
    virtual void textchanged() {}
    virtual void menubarchanged() {}
    virtual void systemmenuchanged() {}
    virtual void show() {}
};

inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr int SW_SHOW = 5;

class CWnd : public CCmdTarget {
  public:
    void GetClientRect(CRect* rect) const;
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const { return windowtext; }
    void Invalidate(bool erase = true);
    virtual void UpdateWindow();
    void RedrawWindow(UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    virtual void ShowWindow(int command);

    // Paints into the context (the view paints; other windows have nothing to draw).
    virtual void paintwindow(CDC& dc) {}
    // Left mouse button, in client coordinates.
    virtual void OnLButtonDown(UINT flags, CPoint point) {}
    virtual void OnLButtonUp(UINT flags, CPoint point) {}

    WindowPeer* peer = nullptr;
    CRect client{0, 0, 800, 600}; // the client area while no peer gives one
    std::string windowtext;
    bool visible = false;
    bool invalid = false;
    int invalidations = 0; // repaint requests so far
    int paints = 0;        // paints so far
};

// ---- Dialogs ----

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// One control of a dialog template; positions and sizes in dialog units.
struct DialogControl {
    enum Kind { statictext, edit, checkbox, button, defaultbutton, icon };
    Kind kind;
    int id;
    std::string text;
    int x, y, cx, cy;
};

struct DialogTemplate {
    UINT id;
    std::string title;
    int cx, cy;
    std::vector<DialogControl> controls;
};

// The dialog templates of the program, by resource id (nullptr for an unknown id).
const DialogTemplate* dialogresource(UINT id);

class CDialog;

// The data exchange of one UpdateData: from the members to the controls (load) or from the
// controls to the members with validation (save). The first field that fails shows its prompt,
// takes the focus and stops the exchange: every later exchange of that pass does nothing.
class CDataExchange {
  public:
    CDataExchange(CDialog* dialog, bool save) : m_pDlgWnd(dialog), m_bSaveAndValidate(save) {}
    void PrepareCtrl(int id) { m_idLastControl = id; }
    void Fail(const std::string& prompt);
    bool failed() const { return failure; }

    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
    int m_idLastControl = 0;

  private:
    bool failure = false;
};

void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, long& value);
void DDX_Text(CDataExchange* pDX, int id, unsigned int& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum);
void DDV_MinMaxUInt(CDataExchange* pDX, unsigned int value, unsigned int minimum,
                    unsigned int maximum);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minimum, double maximum);
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int count);

// Texts of the framework's validation prompts.
inline constexpr const char* PROMPT_INTEGER = "Please enter an integer.";
inline constexpr const char* PROMPT_NUMBER = "Please enter a number.";
inline constexpr const char* PROMPT_INTEGER_RANGE = "Please enter an integer between %1 and %2.";
inline constexpr const char* PROMPT_NUMBER_RANGE = "Please enter a number between %1 and %2.";
inline constexpr const char* PROMPT_MAXCHARS = "Please enter no more than %1 characters.";
inline constexpr const char* PROMPT_POSITIVE = "Please enter a positive integer.";
// A prompt with %1 and %2 replaced.
std::string formatprompt(const char* prompt, const std::string& first,
                         const std::string& second = "");

// A modal dialog built from a template. Its controls hold their texts and check marks here;
// the host shows them and reports the presses of the buttons.
class CDialog : public CWnd {
  public:
    explicit CDialog(UINT templateid, CWnd* parent = nullptr);

    // Shows the dialog and returns the code given to EndDialog.
    virtual std::intptr_t DoModal();
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX) {}
    bool UpdateData(bool save = true);
    void EndDialog(std::intptr_t result);

    // A command of a control (a button press): the dialog's message map first, then OK and
    // Cancel. Enter presses the default button, Escape and the close box send Cancel.
    void pressbutton(int id);
    int defaultbutton() const;

    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    int IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, int check);
    void GotoDlgCtrl(int id) { focus = id; }

    const DialogTemplate& dialogtemplate() const { return *templ; }
    bool ended() const { return finished; }
    std::intptr_t result() const { return endcode; }
    int focus = 0;

  private:
    const DialogTemplate* templ;
    std::map<int, std::string> texts;
    std::map<int, int> checks;
    bool finished = false;
    std::intptr_t endcode = 0;
};

// ---- Printing ----

// What the print loop tells the view of the job and of the page it prints. A job prints one
// page: the views set no page count.
struct CPrintInfo {
    bool m_bDirect = false;  // printed without the print dialog
    bool m_bPreview = false; // drawn for the print preview
    UINT m_nCurPage = 1;     // the page being printed
    CRect m_rectDraw;        // the drawing rectangle of the page, device units
};

// ---- Document, view, frame, application ----

class CView;
class CFrameWnd;

class CDocument : public CCmdTarget {
  public:
    virtual bool OnNewDocument() { return true; }
    virtual bool OnOpenDocument(const std::string& path);
    virtual void Serialize() {}
    void UpdateAllViews(CView* sender);
    void SetTitle(const std::string& text) { title = text; }
    const std::string& GetTitle() const { return title; }

    CView* view = nullptr;

  private:
    std::string title = "Untitled";
};

struct CREATESTRUCT {
    UINT style = 0;
};
inline constexpr UINT FWS_ADDTOTITLE = 0x8000;
inline constexpr UINT WS_OVERLAPPEDWINDOW = 0x00CF0000;

class CView : public CWnd {
  public:
    virtual bool PreCreateWindow(CREATESTRUCT& cs) { return true; }
    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnInitialUpdate() { OnUpdate(nullptr); }
    virtual void OnUpdate(CView* sender) { Invalidate(true); }
    void paintwindow(CDC& dc) override { OnDraw(&dc); }

    // The print hooks, called in this order for a job: the preparation (false cancels the
    // job), the start, each page with its context and drawing rectangle, the end.
    virtual bool OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {}
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo) { OnDraw(pDC); }
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {}
    // The framework's preparation of a job: the print dialog, or the printer's defaults for a
    // job without dialog and for the preview. False when the job is not to be printed.
    bool DoPreparePrinting(CPrintInfo* pInfo);
    // The framework's print commands: Print... (with the print dialog) and the print without
    // dialog, told apart by the command id, and Print Preview.
    void OnFilePrint(UINT id);
    void OnFilePrintPreview();
    // The print loop on a context of the caller's own, whose page is the rectangle: the start,
    // the one page, the end.
    void printonpage(CDC& dc, const CRect& page, CPrintInfo& info);

    CDocument* document = nullptr;
    CFrameWnd* frame = nullptr;
};

class CFrameWnd : public CWnd {
  public:
    CFrameWnd();
    virtual bool PreCreateWindow(CREATESTRUCT& cs);
    // Creates the frame from the resources of the id: menu, accelerators and title string.
    bool LoadFrame(UINT resource);

    CMenu* GetMenu() { return &menubar; }
    void DrawMenuBar();
    CMenu* GetSystemMenu(bool revert);
    // Whether the system menu still offers Close.
    bool closeallowed() const;
    // Command routing: view, document, the frame itself, the application.
    bool OnCmdMsg(UINT id, bool execute = true) override;
    // The framework's update of a drop-down before it opens: every item whose command has a
    // handler is enabled, every other item disabled; drop-downs inside are never disabled.
    void OnInitMenuPopup(CMenu* popup);
    // The command of an accelerator, or 0.
    UINT translateaccelerator(UINT modifiers, UINT key) const;
    void OnUpdateFrameTitle();
    // Showing and updating the frame shows and updates the view inside it.
    void ShowWindow(int command) override;
    void UpdateWindow() override;

    UINT style = 0;
    CMenu menubar;
    CMenu systemmenu;
    std::vector<Accelerator> accelerators;
    std::string apptitle;
    CView* activeview = nullptr;
    CDocument* activedocument = nullptr;
    int menubarredraws = 0;
};

struct CCommandLineInfo {
    std::string filename; // empty: a new document
};

// The single-document template: makes the document, the frame and the view of a resource id.
class CSingleDocTemplate {
  public:
    CSingleDocTemplate(UINT resource, std::function<CDocument*()> newdocument,
                       std::function<CFrameWnd*()> newframe, std::function<CView*()> newview)
        : resourceid(resource), makedocument(std::move(newdocument)),
          makeframe(std::move(newframe)), makeview(std::move(newview)) {}
    // Creates document, frame and view; opens the file when a name is given.
    CFrameWnd* OpenDocumentFile(const std::string& path);

    UINT resourceid;
    std::unique_ptr<CDocument> document;
    std::unique_ptr<CFrameWnd> frame;
    std::unique_ptr<CView> view;

  private:
    std::function<CDocument*()> makedocument;
    std::function<CFrameWnd*()> makeframe;
    std::function<CView*()> makeview;
};

class CWinApp : public CCmdTarget {
  public:
    CWinApp();
    ~CWinApp() override;
    virtual bool InitInstance() { return true; }
    // Called while the window waits for input; true asks for more calls.
    virtual bool OnIdle(long count) { return false; }

    void SetRegistryKey(const std::string& key) { registrykey = key; }
    void LoadStdProfileSettings(unsigned int recentfiles) { recentfilecount = recentfiles; }
    void AddDocTemplate(CSingleDocTemplate* doctemplate);
    void ParseCommandLine(CCommandLineInfo& info) const;
    bool ProcessShellCommand(CCommandLineInfo& info);

    // The framework's handlers of the new, open and print-setup commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();

    CFrameWnd* m_pMainWnd = nullptr;
    std::vector<std::string> arguments; // command-line arguments after the program name
    std::string registrykey;
    unsigned int recentfilecount = 0;
    std::unique_ptr<CSingleDocTemplate> doctemplate;
};

CWinApp* AfxGetApp();

// ---- Resources ----

// The menu, accelerator table and string of a resource id (empty when there is none).
CMenu loadmenu(UINT id);
std::vector<Accelerator> loadaccelerators(UINT id);
std::string loadstring(UINT id);

// ---- The host: the toolkit, or the headless stand-in ----

class UiHost {
  public:
    virtual ~UiHost() = default;
    // Shows the dialog modally until it ends; returns its end code.
    virtual std::intptr_t runmodal(CDialog& dialog) = 0;
    // The framework's message box of a validation prompt.
    virtual void messagebox(const std::string& text) = 0;
    // Puts windows behind the frame and its view. False when that fails.
    virtual bool createframe(CFrameWnd& frame, CView& view) = 0;
    // Where headless repaints go (none: nothing is drawn).
    virtual CDC* headlessdc() { return nullptr; }

    // Printing. Whether a job goes on to the print loop: without a toolkit no user answers the
    // print dialog, so only the jobs without it go on (and find no printer).
    virtual bool prepareprinting(CPrintInfo& info) { return info.m_bDirect || info.m_bPreview; }
    // Prints the job of the view (after the print dialog, unless the job is direct).
    virtual void print(CView& view, CPrintInfo& info) {}
    // Shows the print preview of the view's job.
    virtual void printpreview(CView& view, CPrintInfo& info) {}
    // The printer set-up: printer, paper and orientation of the later jobs.
    virtual void printsetup() {}
    // Puts a picture of the given size on the clipboard; paint draws it into each context
    // that the clipboard's formats need.
    virtual void copypicture(const CRect& size, const std::function<void(CDC&)>& paint) {}
};

// The host in use; until one is set, a headless host that creates no windows, draws nothing
// and cancels every dialog (no user can answer it).
UiHost& uihost();
void setuihost(UiHost* host);
