#pragma once
// "Customization settings": fonts, colours, interface options, the skin, volumes with live
// preview and the playlist. The store changes only on OK (StoreToProfile).
#include "ui/uColors.h"
#include "ui/uUiContext.h"
#include <QDialog>

namespace kep::ui {

class TFrameServices;

class TFormSettings : public QDialog {
    Q_OBJECT

public:
    explicit TFormSettings(TUiContext& context, QWidget* parent = nullptr);

    void LoadFromProfile();
    void StoreToProfile();

private:
    TUiContext& FContext;
};

} // namespace kep::ui
