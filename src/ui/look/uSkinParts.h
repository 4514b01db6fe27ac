#pragma once
// The skin's colours on the parts of the pages, found by their design names: the one place
// that knows which part takes which colour and in what style, beside the window styles of
// TSkinStyle. A view hands its parts over when it is made and when the skin changes.
#include "ui/uColors.h"

#include <QColor>

class QAbstractItemView;
class QWidget;

namespace kep::ui {

class TSkinStyle;

// A list (rooms, users): content behind, text, the accent selection, the header a light
// step of the panel with a readable text, flat scroll bars.
void StyleList(QAbstractItemView& list, const QColor& content, const QColor& text,
               const QColor& panel);
// The captions grid: content behind, text, faint grid lines, a thin scroll bar.
void StyleCaptionsGrid(QAbstractItemView& grid, const QColor& content, const QColor& text);
// The room page: the picture's frame and its message, the final-round banner, the caption
// pages' texts, the caption entry and its send button (pPicture, lPictureInfo, lRoundInfo,
// pcCaptions, lPrepare, lInstruction, lCaptionPrompt, lCaptionResult, pCaptionButtons,
// pSendCaption, btSendCaption, eCaption).
void StyleRoomParts(QWidget& view, const TSkinColors& colours);
// The winner page's texts: lWonUser and lGameWinInfo on the panel, lWonCaption's text (its
// fill is the winner colour, painted by the label).
void StyleWinnerParts(QWidget& page, const QColor& panel, const QColor& text);
// The chat pane: mMessages (content, text, selection, scroll bars), eMessage and the row
// it sits in (pMessage).
void StyleChatParts(QWidget& pane, const TSkinColors& colours);
// The main window's frame: the window in the content colour, the frame sheet on its parts
// (pTop, pCaptionsTitle and its hidden-until-shown lCaptionsTitle, pBottom; not the window
// itself, so the dialogs it owns are under no sheet), grips on the splitters.
void StyleFrameParts(QWidget& frame, const TSkinStyle& style);
// A panel's own colour behind what it holds (the users list's frame).
void StylePanel(QWidget& panel, const QColor& colour);

}  // namespace kep::ui
