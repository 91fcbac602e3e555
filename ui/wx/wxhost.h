// The wxWidgets back end of the window framework: windows behind the frame and the view, the
// menu bar and accelerators kept in step with the framework's menu, modal dialogs built from
// the dialog templates, and a device context that draws on a wxDC.
#pragma once

#include "ui/framework.h"

class wxDC;

// The host that shows the program's windows with wxWidgets. Valid once the wxWidgets
// application object exists.
UiHost& wxhost();

// A device context that draws on a wxWidgets context.
class WxDC : public CDC {
  public:
    explicit WxDC(wxDC& target);

  protected:
    void originchanged() override;
    void drawline(CPoint from, CPoint to) override;
    void drawpolyline(const CPoint* points, int count) override;
    void drawpolygon(const CPoint* points, int count) override;
    void drawbezier(const CPoint* points, int count) override;
    void drawtext(int x, int y, const std::string& textline) override;

  private:
    void usepen();
    wxDC& dc;
};
