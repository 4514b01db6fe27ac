/*
 * Holds the pointers through which the separate source files of the main window share one set of
 * controls. Placement reads and sets sizes through them, the skin code puts pictures and glyphs on
 * them, and the timer and reconnect code update labels, pages and actions. Each pointer starts as
 * null and must be filled before the code that uses it runs, since most uses do not test it.
 */
#pragma once
// The frame's controls by their design names: what the layout builds and the frame's own
// files reach through FUi. Included by src/ui/main/umain*.cpp only.
#include <QAction>

class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace kep::ui {

class TFramePicture;
class TImageButton;

// Plain pointers with no cleanup of their own. ApplyPicture picks members by pointer-to-member
// from tables keyed by skin entry name, so renaming a picture or button here means changing those
// tables too.
struct TFormMainUi {
    // Title area.
    QWidget* pTop = nullptr;
    QWidget* pTopLeft = nullptr;
    QWidget* pTopMiddle = nullptr;
    QWidget* pTopRight = nullptr;
    TFramePicture* imTopLeft = nullptr;
    TFramePicture* imTopMiddle = nullptr;
    TFramePicture* imTopRight = nullptr;
    // Shown once a downloaded photo decodes, hidden when the download fails.
    TFramePicture* imUserPicture = nullptr;
    QLabel* lConnected = nullptr;
    // Its width and height are what SavePlacement stores as the window's size.
    QWidget* bFormSize = nullptr;
    QWidget* pInfo = nullptr;
    QLabel* lLocationInfo = nullptr;
    QLabel* lUserInfo = nullptr;
    QWidget* pRankInfo = nullptr;
    QLabel* lRankInfo = nullptr;
    TFramePicture* imButtons = nullptr;
    TImageButton* btBack = nullptr;
    TImageButton* btRefresh = nullptr;
    TImageButton* btNext = nullptr;
    TImageButton* btMinimize = nullptr;
    TImageButton* btMaximize = nullptr;
    TImageButton* btClose = nullptr;
    TImageButton* btSettings = nullptr;
    TImageButton* btMyInfo = nullptr;
    TImageButton* btAbout = nullptr;
    TImageButton* btQuit = nullptr;
    QWidget* pTimeLeft = nullptr;

    // Captions title.
    QWidget* pCaptionsTitle = nullptr;
    TFramePicture* imPanelCaptionsTitle_Left = nullptr;
    TFramePicture* imPanelCaptionsTitle_Middle = nullptr;
    TFramePicture* imPanelCaptionsTitle_Right = nullptr;
    QLabel* lCaptionsTitle = nullptr;

    // Frame and work area.
    QWidget* pBottom = nullptr;
    QWidget* pBevelTop = nullptr;
    QWidget* pBevelBottom = nullptr;
    TFramePicture* imBevelLT = nullptr;
    TFramePicture* imBevelTop = nullptr;
    TFramePicture* imBevelRT = nullptr;
    TFramePicture* imBevelLB = nullptr;
    TFramePicture* imBevelBottom = nullptr;
    TFramePicture* imBevelRB = nullptr;
    TFramePicture* imBevelLeft = nullptr;
    TFramePicture* imBevelRight = nullptr;
    QWidget* pBottomWorkArea = nullptr;
    QSplitter* splMain = nullptr;
    QStackedWidget* pcDesignTabs = nullptr;
    // Works inversely to the profile: checked means AutoHeightGameArea is off.
    QToolButton* btAutoheight = nullptr;
    // Once its height is under 64, AcceptedHeight stops the window from shrinking.
    QWidget* pChat = nullptr;
    QSplitter* splUsers = nullptr;

    // The reconnect page.
    QWidget* tsReconnect = nullptr;
    QLabel* lReconnect = nullptr;
    QPushButton* btCancelReconnect = nullptr;
    QAction* aCancelReconnect = nullptr;

    // The action list.
    QAction* aExit = nullptr;
    QAction* aBack = nullptr;
    QAction* aNext = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aSettings = nullptr;
    QAction* aMyInfo = nullptr;
    QAction* aAbout = nullptr;
};

}  // namespace kep::ui
