#include "ui/uColors.h"

#include "engine/uTextWords.h"

namespace kep::ui {

TSkinColors SkinColors(const TUserProfile& p) {
    TSkinColors c;
    c.Skinned = !TrimBlanks(p.Skin).empty();
    if (!c.Skinned) {
        c.Panel = designed::Panel;
        c.DkPanel = designed::DkPanel;
        c.Content = designed::Content;
        c.Text = designed::Text;
        c.Text2 = designed::Text2;
        c.Winner = designed::Winner;
        return c;
    }
    c.Panel = ToQColor(p.PanelColor);
    c.DkPanel = ToQColor(p.DkPanelColor);
    c.Content = ToQColor(p.ContentColor);
    c.Text = ToQColor(p.TextColor);
    c.Text2 = ToQColor(p.Text2Color);
    c.Winner = ToQColor(p.WinnerColor);
    return c;
}

} // namespace kep::ui
