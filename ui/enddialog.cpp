// The end dialog and the warning dialog.
//
// Ending the program ends the process at once: no window is closed, no calculation thread is
// stopped or waited for, nothing is saved. The one guard is the results writer's flag: "End
// only if results files are not being written" ends only while no results file is being
// written, so that a results file is never left half-written by the end.
#include "ui/ui.h"

#include "common/log.h"
#include "common/runstate.h"

CEndDialog::CEndDialog(CWnd* parent) : CDialog(IDD_ENDDIALOG, parent) {}

void CEndDialog::OnQuit() {
    noruk_exit(ExitStatus::done);
}

// While a results file is being written nothing happens and the dialog stays open: the user
// may press again once the write has finished.
void CEndDialog::OnQuitIfIdle() {
    if (writebusy == 0) {
        noruk_exit(ExitStatus::done);
    }
}

// The text is taken when the dialog is made; the status line may change while it is open.
Cwarning::Cwarning(CWnd* parent) : CDialog(IDD_WARNING, parent), text(get_statustext()) {}

void Cwarning::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_WARNING_TEXT, text);
}
