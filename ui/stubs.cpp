// Stand-in for the painter of the grid editor, which is not built yet: it records its call
// (common/calllog.h), so that the dispatch of paints can be checked.
#include "ui/ui.h"

#include "common/calllog.h"

void CFlowappView::plotgrideditor(CDC* pDC) {
    calllog_record("plotgrideditor");
}
