// Interim: an empty page until the view is built.
#include "ui/room/uRoomView.h"

namespace kep::ui {

TRoomView::TRoomView(TUiContext& context, TFrameServices& frame, QWidget* parent)
    : QWidget(parent), FContext(context), FFrame(frame) {
    setObjectName("tsRoom");
}

void TRoomView::ResetPicture() {}
void TRoomView::ShowIdlePage() {}
void TRoomView::HandleRoomState(int32_t) {}
void TRoomView::CaptionAccepted() {}
void TRoomView::CaptionRetracted() {}
void TRoomView::VoteResult(bool) {}
void TRoomView::FillCaptions(bool) {}
void TRoomView::HandleRoundResult() {}
void TRoomView::CompletePictureDownload() {}
void TRoomView::StepPictureFade() {}
QWidget* TRoomView::TimeLeftDisplay() const { return nullptr; }
QWidget* TRoomView::CaptionEntry() const { return nullptr; }
int TRoomView::CaptionsTag() const { return 0; }
void TRoomView::SetCaptionsTag(int) {}
void TRoomView::RefreshPictures() {}
void TRoomView::ApplySkinColors(const TSkinColors&) {}

} // namespace kep::ui
