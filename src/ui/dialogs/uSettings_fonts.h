#pragma once
// The settings dialog's "Fonts" page: the two chat fonts and the seven line colours.
// Included by the dialog's files only.
#include "storage/uUserProfile.h"
#include "ui/uUiContext.h"

#include <QWidget>

#include <utility>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kep::ui {

class TColorSwatch;

class TSettingsFontsPage : public QWidget {
    Q_OBJECT

public:
    explicit TSettingsFontsPage(TUiContext& context);

    void Load(const TUserProfile& p);
    void Store(TUserProfile& p);

private:
    TColorSwatch* AddSwatch(const QString& name, const QString& caption);
    void ShowFont(QLineEdit* edit, const TFont& font);
    void ChooseFont(QLineEdit* edit, TFont& font);
    void SwatchClick(TColorSwatch* swatch);
    void ShowSwatchNote(TColorSwatch* swatch);

    static const std::pair<TColorSwatch * TSettingsFontsPage::*, TColor TUserProfile::*>
        kSwatchColors[7];

    TUiContext& FContext;
    TFont FChatFont, FUsersListFont;

    QLineEdit *eFontChat = nullptr, *eFontUserslist = nullptr;
    QPushButton *btFontChat = nullptr, *btFontUserslist = nullptr;
    TColorSwatch *tFontColorChat = nullptr, *tFontColorUserslist = nullptr;  // the fonts' colours
    TColorSwatch *tFontColorJoin = nullptr, *tFontColorServer = nullptr,
                 *tFontColorErrors = nullptr, *tFontColorTo = nullptr, *tFontColorFrom = nullptr,
                 *tFontColorAway = nullptr, *tFontColorMe = nullptr;
    QCheckBox* cbFontMeItalic = nullptr;
};

}  // namespace kep::ui
