#pragma once
// The settings dialog's "Fonts" page: the two chat fonts and the seven line colours.
// Included by the dialog's files only.
#include "storage/uUserProfile.h"
#include "ui/uUiContext.h"

#include <QWidget>

#include <array>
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
    // Whether what the page shows differs from what Load showed.
    bool Changed() const;

private:
    // Everything the page stores, as its controls show it: Store and Changed read the same.
    struct TValues {
        TFont ChatFont, UsersListFont;
        std::array<TColor, 7> Colours{};  // in the order of kSwatchColors
        bool MeItalic = false;
        friend bool operator==(const TValues&, const TValues&) = default;
    };
    TValues Values() const;

    TColorSwatch* AddSwatch(const QString& name, const QString& caption);
    void ShowFont(QLineEdit* edit, const TFont& font);
    void ChooseFont(QLineEdit* edit, TFont& font);
    void SwatchClick(TColorSwatch* swatch);
    void ShowSwatchNote(TColorSwatch* swatch);

    static const std::pair<TColorSwatch * TSettingsFontsPage::*, TColor TUserProfile::*>
        kSwatchColors[7];

    TUiContext& FContext;
    TFont FChatFont, FUsersListFont;
    TValues FLoaded;

    QLineEdit *eFontChat = nullptr, *eFontUserslist = nullptr;
    QPushButton *btFontChat = nullptr, *btFontUserslist = nullptr;
    TColorSwatch *tFontColorChat = nullptr, *tFontColorUserslist = nullptr;  // the fonts' colours
    TColorSwatch *tFontColorJoin = nullptr, *tFontColorServer = nullptr,
                 *tFontColorErrors = nullptr, *tFontColorTo = nullptr, *tFontColorFrom = nullptr,
                 *tFontColorAway = nullptr, *tFontColorMe = nullptr;
    QCheckBox* cbFontMeItalic = nullptr;
};

}  // namespace kep::ui
