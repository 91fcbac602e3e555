// Modal dialogs and their data exchange: numbers and texts move between the members of a
// dialog and its controls; on OK every field is read back and checked in the order of the
// exchange, and the first field that fails keeps the dialog open with the framework's prompt.
#include "ui/framework.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// Stands in for a missing dialog resource: it has no title and no controls, so every text reads
// empty, every check reads 0, and the default button falls back to IDOK.
const DialogTemplate emptytemplate{0, "", 0, 0, {}};

// The precision is passed before the value to fill the "*" of "%.*g". With DBL_DIG (15), one third
// shows as 0.333333333333333. The text is cut at 63 characters.
std::string formatted(const char* format, double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, format, digits, value);
    return text;
}

// Only spaces and tabs count as blanks here.
const char* skipblanks(const char* text) {
    while (*text == ' ' || *text == '\t') {
        text++;
    }
    return text;
}

// A conversion that took at least one character and left nothing but blanks.
bool wholetext(const char* start, const char* end) {
    // If end equals start, no character was converted, as for "" or "abc". Text such as "12 x"
    // fails because 'x' remains after the trailing blanks.
    return end != start && *skipblanks(end) == '\0';
}

// A whole integer with blanks around it and nothing else; values beyond the type are refused.
bool parseinteger(const std::string& text, long long low, long long high, long long& value) {
    const char* start = skipblanks(text.c_str());
    char* end = nullptr;
    // errno is cleared so that an ERANGE left by an earlier call cannot refuse this text. On
    // overflow, strtoll clamps its result and sets ERANGE.
    errno = 0;
    long long number = std::strtoll(start, &end, 10);
    // The bounds come from the target type. For unsigned int they are 0..UINT_MAX, so "-1" is
    // refused rather than wrapped.
    if (!wholetext(start, end) || errno == ERANGE || number < low || number > high) {
        return false;
    }
    value = number;
    return true;
}

// A finite number: "nan", "inf" and a value beyond the largest double are no number a grid
// coordinate, a grain size or a parameter can take.
bool parsenumber(const std::string& text, double& value) {
    const char* start = skipblanks(text.c_str());
    char* end = nullptr;
    // errno is not consulted here, so a value that underflows is taken as the tiny or zero result
    // that strtod returns.
    double number = std::strtod(start, &end);
    if (!wholetext(start, end) || !std::isfinite(number)) {
        return false;
    }
    value = number;
    return true;
}

// Once a field has failed, every later exchange returns at once, so only the first bad field
// prompts. PrepareCtrl records the id that Fail moves the focus to. On a refused text the member
// keeps its old value.
template <class T>
void exchangeinteger(CDataExchange* pDX, int id, T& value, const char* loadformat, long long low,
                     long long high, const char* prompt) {
    if (pDX->failed()) {
        return;
    }
    pDX->PrepareCtrl(id);
    CDialog& dialog = *pDX->m_pDlgWnd;
    if (!pDX->m_bSaveAndValidate) {
        char text[32];
        std::snprintf(text, sizeof text, loadformat, value);
        dialog.SetDlgItemText(id, text);
        return;
    }
    long long number = 0;
    if (!parseinteger(dialog.GetDlgItemText(id), low, high, number)) {
        pDX->Fail(prompt);
        return;
    }
    // Every caller passes the type's own limits as the bounds, so the cast stays in range.
    value = static_cast<T>(number);
}

template <class T> void exchangefloat(CDataExchange* pDX, int id, T& value, int digits) {
    if (pDX->failed()) {
        return;
    }
    pDX->PrepareCtrl(id);
    CDialog& dialog = *pDX->m_pDlgWnd;
    if (!pDX->m_bSaveAndValidate) {
        // The field shows as many significant digits as the type holds, and no more.
        dialog.SetDlgItemText(id, formatted("%.*g", value, digits));
        return;
    }
    double number = 0.0;
    if (!parsenumber(dialog.GetDlgItemText(id), number)) {
        pDX->Fail(PROMPT_NUMBER);
        return;
    }
    value = static_cast<T>(number);
}

void rangefailure(CDataExchange* pDX, const char* prompt, const std::string& low,
                  const std::string& high) {
    pDX->Fail(formatprompt(prompt, low, high));
}
} // namespace

// "%1" and "%2" are replaced by the two strings. Any other '%' is copied as it stands. "From %1 to
// %2" with "1" and "7" gives "From 1 to 7". The c++ inside a branch skips the digit.
std::string formatprompt(const char* prompt, const std::string& first, const std::string& second) {
    std::string text;
    for (const char* c = prompt; *c != '\0'; c++) {
        if (c[0] == '%' && c[1] == '1') {
            text += first;
            c++;
        } else if (c[0] == '%' && c[1] == '2') {
            text += second;
            c++;
        } else {
            text += *c;
        }
    }
    return text;
}

// The failure flag makes the remaining exchange calls return early, and the flag lasts only as
// long as this exchange object.
void CDataExchange::Fail(const std::string& prompt) {
    failure = true;
    uihost().messagebox(prompt);
    m_pDlgWnd->GotoDlgCtrl(m_idLastControl);
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
    exchangeinteger(pDX, id, value, "%d", INT_MIN, INT_MAX, PROMPT_INTEGER);
}

void DDX_Text(CDataExchange* pDX, int id, long& value) {
    exchangeinteger(pDX, id, value, "%ld", LONG_MIN, LONG_MAX, PROMPT_INTEGER);
}

void DDX_Text(CDataExchange* pDX, int id, unsigned int& value) {
    exchangeinteger(pDX, id, value, "%u", 0, UINT_MAX, PROMPT_POSITIVE);
}

void DDX_Text(CDataExchange* pDX, int id, double& value) {
    exchangefloat(pDX, id, value, DBL_DIG);
}

void DDX_Text(CDataExchange* pDX, int id, float& value) {
    exchangefloat(pDX, id, value, FLT_DIG);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->failed()) {
        return;
    }
    pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        value = pDX->m_pDlgWnd->GetDlgItemText(id);
    } else {
        pDX->m_pDlgWnd->SetDlgItemText(id, value);
    }
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    if (pDX->failed()) {
        return;
    }
    pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        value = pDX->m_pDlgWnd->IsDlgButtonChecked(id);
    } else {
        pDX->m_pDlgWnd->CheckDlgButton(id, value);
    }
}

// A range check runs only when saving and only if no earlier field has failed. It must follow the
// DDX of its own field, so that the focus goes to that field.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum) {
    if (pDX->m_bSaveAndValidate && !pDX->failed() && (value < minimum || value > maximum)) {
        rangefailure(pDX, PROMPT_INTEGER_RANGE, std::to_string(minimum), std::to_string(maximum));
    }
}

void DDV_MinMaxUInt(CDataExchange* pDX, unsigned int value, unsigned int minimum,
                    unsigned int maximum) {
    if (pDX->m_bSaveAndValidate && !pDX->failed() && (value < minimum || value > maximum)) {
        rangefailure(pDX, PROMPT_INTEGER_RANGE, std::to_string(minimum), std::to_string(maximum));
    }
}

// NaN lies in no range.
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minimum, double maximum) {
    // The test is written in negated form, so that a NaN value fails it. The bounds are shown with
    // DBL_DIG digits.
    if (pDX->m_bSaveAndValidate && !pDX->failed() && !(value >= minimum && value <= maximum)) {
        rangefailure(pDX, PROMPT_NUMBER_RANGE, formatted("%.*g", minimum, DBL_DIG),
                     formatted("%.*g", maximum, DBL_DIG));
    }
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int count) {
    // The count is of bytes in the string.
    if (pDX->m_bSaveAndValidate && !pDX->failed() && static_cast<int>(value.size()) > count) {
        pDX->Fail(formatprompt(PROMPT_MAXCHARS, std::to_string(count)));
    }
}

// ---- Dialog ----

CDialog::CDialog(UINT templateid, CWnd* parent) {
    // The texts start as the template's control texts and every check starts at 0. The fields are
    // filled from the members later, in OnInitDialog.
    templ = dialogresource(templateid);
    if (templ == nullptr) {
        templ = &emptytemplate;
    }
    windowtext = templ->title;
    for (const DialogControl& control : templ->controls) {
        texts[control.id] = control.text;
        checks[control.id] = 0;
    }
}

std::intptr_t CDialog::DoModal() {
    // The state is reset so that the same dialog object can be run again after it has ended.
    finished = false;
    endcode = 0;
    return uihost().runmodal(*this);
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

// If any field fails, EndDialog is not called and the dialog stays open on the failing field.
void CDialog::OnOK() {
    if (UpdateData(true)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool CDialog::UpdateData(bool save) {
    // A fresh exchange object starts with no failure, so a refusal from an earlier press does not
    // block this one.
    CDataExchange exchange(this, save);
    DoDataExchange(&exchange);
    return !exchange.failed();
}

void CDialog::EndDialog(std::intptr_t result) {
    finished = true;
    endcode = result;
}

void CDialog::pressbutton(int id) {
    // A command handler that takes the id replaces the built-in OK and Cancel handling.
    if (OnCmdMsg(static_cast<UINT>(id), true)) {
        return;
    }
    if (id == IDOK) {
        OnOK();
    } else if (id == IDCANCEL) {
        OnCancel();
    }
}

int CDialog::defaultbutton() const {
    // The first default button in template order wins.
    for (const DialogControl& control : templ->controls) {
        if (control.kind == DialogControl::defaultbutton) {
            return control.id;
        }
    }
    return IDOK;
}

std::string CDialog::GetDlgItemText(int id) const {
    auto found = texts.find(id);
    // An unknown id reads as empty text, which fails the integer and number parsing when saving.
    return found == texts.end() ? std::string() : found->second;
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
    texts[id] = text;
}

int CDialog::IsDlgButtonChecked(int id) const {
    auto found = checks.find(id);
    return found == checks.end() ? 0 : found->second;
}

void CDialog::CheckDlgButton(int id, int check) {
    checks[id] = check;
}
