/*
 * Implements the drawing hooks of RecordingDC by appending one DrawElement per call to elements,
 * in call order, and draws nothing. element stamps each entry with the device's current pen,
 * brush, text colour and window origin. The queries walk that list from the start and return a
 * pointer into it, which a later push_back may invalidate when the vector grows.
 */
#include "ui/recordingdc.h"

// Copies the count points that start at points; a count of 0 gives an element with an empty point
// list.
DrawElement RecordingDC::element(DrawElement::Kind kind, const CPoint* points, int count) const {
    DrawElement drawn;
    drawn.kind = kind;
    drawn.points.assign(points, points + count);
    drawn.pen = currentpen();
    drawn.brush = currentbrush();
    drawn.textcolour = textcolour();
    drawn.origin = GetWindowOrg();
    return drawn;
}

void RecordingDC::drawline(CPoint from, CPoint to) {
    const CPoint ends[] = {from, to};
    elements.push_back(element(DrawElement::line, ends, 2));
}

void RecordingDC::drawpolyline(const CPoint* points, int count) {
    elements.push_back(element(DrawElement::polyline, points, count));
}

void RecordingDC::drawpolygon(const CPoint* points, int count) {
    elements.push_back(element(DrawElement::polygon, points, count));
}

void RecordingDC::drawbezier(const CPoint* points, int count) {
    elements.push_back(element(DrawElement::bezier, points, count));
}

void RecordingDC::drawtext(int x, int y, const std::string& textline) {
    const CPoint corner{x, y};
    DrawElement drawn = element(DrawElement::textline, &corner, 1);
    drawn.text = textline;
    elements.push_back(std::move(drawn));
}

std::vector<std::string> RecordingDC::texts() const {
    std::vector<std::string> drawn;
    for (const DrawElement& e : elements) {
        if (e.kind == DrawElement::textline) {
            drawn.push_back(e.text);
        }
    }
    return drawn;
}

const DrawElement* RecordingDC::textat(int x, int y) const {
    for (const DrawElement& e : elements) {
        // When two texts share a corner, the first one drawn is returned.
        if (e.kind == DrawElement::textline && e.points[0] == CPoint{x, y}) {
            return &e;
        }
    }
    return nullptr;
}

const DrawElement* RecordingDC::lineat(CPoint from, CPoint to) const {
    for (const DrawElement& e : elements) {
        // Only elements of kind line are compared, so a segment drawn inside a polyline, polygon
        // or bezier is never found here, even with the same two end points.
        if (e.kind == DrawElement::line && ((e.points[0] == from && e.points[1] == to) ||
                                            (e.points[0] == to && e.points[1] == from))) {
            return &e;
        }
    }
    return nullptr;
}

int RecordingDC::count(DrawElement::Kind kind) const {
    int n = 0;
    for (const DrawElement& e : elements) {
        n += e.kind == kind ? 1 : 0;
    }
    return n;
}
