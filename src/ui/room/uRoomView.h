#pragma once
// The room page tsRoom: the picture with its fade and automatic height, the game-state
// pages pcCaptions (idle, prepare, caption entry, captions grid, winner), and the time-left
// display that the frame places in its title area.
#include "ui/uColors.h"
#include "ui/uUiContext.h"
#include <QWidget>

#include <cstdint>

namespace kep::ui {

class TFrameServices;

class TRoomView : public QWidget {
    Q_OBJECT

public:
    TRoomView(TUiContext& context, TFrameServices& frame, QWidget* parent = nullptr);

    // ShowRoomView: the picture reset, the first caption page shown.
    void ResetPicture();
    void ShowIdlePage();
    // Engine events the frame forwards.
    void HandleRoomState(int32_t roomId);
    void CaptionAccepted();
    void CaptionRetracted();
    void VoteResult(bool accepted);
    void FillCaptions(bool voting);
    void HandleRoundResult();
    // Each interface timer tick.
    void CompletePictureDownload();
    void StepPictureFade();

    QWidget* TimeLeftDisplay() const;  // pTimeLeft, in the frame's title area
    QWidget* CaptionEntry() const;     // eCaption
    // "pcCaptions.Tag" of the placement.
    int CaptionsTag() const;
    void SetCaptionsTag(int tag);
    // "timer.bmp" changed (a skin was loaded).
    void RefreshPictures();
    void ApplySkinColors(const TSkinColors& colors);

private:
    TUiContext& FContext;
    TFrameServices& FFrame;
};

} // namespace kep::ui
