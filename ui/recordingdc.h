// A device context that draws nothing and keeps a list of what was drawn on it, with the pen,
// brush or text colour of each element and its logical coordinates. It stands for the screen
// where no display exists, and lets a picture be compared or replayed.
#pragma once

#include "ui/framework.h"

#include <string>
#include <vector>

struct DrawElement {
    enum Kind { line, polyline, polygon, bezier, textline };
    Kind kind;
    std::vector<CPoint> points; // logical coordinates; a text has its top-left corner
    CPen pen;                   // the pen of lines and outlines
    CBrush brush;               // the fill of polygons
    COLORREF textcolour = 0;    // the colour of a text
    std::string text;
    CPoint origin; // the window origin when the element was drawn
};

class RecordingDC : public CDC {
  public:
    std::vector<DrawElement> elements;

    // The texts drawn, in order.
    std::vector<std::string> texts() const;
    // The text drawn with its top-left corner at (x, y), or nullptr.
    const DrawElement* textat(int x, int y) const;
    // The straight lines drawn from one point to another (in either direction), or nullptr.
    const DrawElement* lineat(CPoint from, CPoint to) const;
    int count(DrawElement::Kind kind) const;

  protected:
    void drawline(CPoint from, CPoint to) override;
    void drawpolyline(const CPoint* points, int count) override;
    void drawpolygon(const CPoint* points, int count) override;
    void drawbezier(const CPoint* points, int count) override;
    void drawtext(int x, int y, const std::string& textline) override;

  private:
    DrawElement element(DrawElement::Kind kind, const CPoint* points, int count) const;
};
