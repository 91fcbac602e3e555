// Support of the painter tests: a small channel with every interior cell active, the view that
// paints it into a recording device context, and the lines of a recorded picture.
#pragma once

#include "support/fixture.h"
#include "ui/recordingdc.h"
#include "ui/ui.h"

#include <vector>

// Builds the channel (tests/support/fixture.h), marks every interior cell active, as the flow
// set-up does, and makes the view, whose construction gives the plot state its start values.
// Afterwards a test sets the plot state it needs. The view's client area is 800 x 600.
[[nodiscard]] bool build_plotchannel(const Channel& channel);

// Paints the view in the mode into a fresh recording context: paintmode by the plan-view
// painter, paintview by the painter that the view's paint dispatch chooses for the mode.
RecordingDC paintmode(int mode);
RecordingDC paintview(int mode);
void setclient(int width, int height);

// The elements of a picture drawn with a pen of the colour (lines, polylines, polygons,
// Bezier curves), or of one kind.
std::vector<DrawElement> drawnwith(const RecordingDC& dc, COLORREF colour);
std::vector<DrawElement> drawnof(const RecordingDC& dc, DrawElement::Kind kind);

// Where the plan view puts grid point (i, j) of the channel in a picture of the given size:
// x and y from the grid's smallest ones (over the grid lines 1..xnumber-1, 1..ynumber-1), in
// one length scale for both directions (the larger extent spans the height), times the plan
// view's scale factors, shifted by its pan; y upward negative, each truncated to a pixel.
CPoint planposition(const Channel& channel, int i, int j, double width, double height);
