#include "ui/uColors.h"

#include "engine/uTextWords.h"

namespace kep::ui {

TSkinColors DesignedColors() {
    return {false,          designed::Panel, designed::DkPanel, designed::Content,
            designed::Text, designed::Text2, designed::Winner};
}

TSkinColors SkinColors(const TUserProfile& p) {
    if (TrimBlanks(p.Skin).empty()) return DesignedColors();
    TSkinColors c;
    c.Skinned = true;
    c.Panel = ToQColor(p.PanelColor);
    c.DkPanel = ToQColor(p.DkPanelColor);
    c.Content = ToQColor(p.ContentColor);
    c.Text = ToQColor(p.TextColor);
    c.Text2 = ToQColor(p.Text2Color);
    c.Winner = ToQColor(p.WinnerColor);
    return c;
}

} // namespace kep::ui
