// tmTimeLeft: the room's time left counted down each second, with the clock in the last
// seconds of caption entry.
#include "ui/room/uRoomView.h"

#include "engine/uKepClientEngine.h"
#include "sound/uSounds.h"
#include "ui/room/uCaptionEdit.h"
#include "ui/room/uTimeLeftDisplay.h"

#include <QStackedWidget>

namespace kep::ui {

void TRoomView::TimeLeftTick() {
    if (!pTimeLeft) return;
    pTimeLeft->setEnabled(false);
    struct TEnable {
        QWidget* Display;
        ~TEnable() { Display->setEnabled(true); }
    } enable{pTimeLeft};

    TKepClientRoom* room = FContext.Engine.CurrentRoom();
    if (!room) {
        pTimeLeft->hide();
        FContext.Sounds.StopSound("clock3.mp3");
        return;
    }
    room->CountDownTimeLeft(kTimeLeftStep);
    const int32_t left = room->TimeLeft();
    pTimeLeft->ShowSeconds(left / 1000);
    if (left == 0) pTimeLeft->hide();
    if (left > 0 && left <= 5000 && pcCaptions->currentWidget() == tsEnterCaption &&
        eCaption->isEnabled())
        FContext.Sounds.PlaySound("clock3.mp3", skEffect);
    else
        FContext.Sounds.StopSound("clock3.mp3");
}

}  // namespace kep::ui
