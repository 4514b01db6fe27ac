#pragma once
// The profile dialog over the logged-on engine and a local web server for photos and the
// upload; the password prompt is answered through the dialog's AskPassword.
#include "UiFixture.h"

#include <QApplication>
#include <QTimer>
#include "TestWebServer.h"

#include "ui/dialogs/uUserInfo.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <fstream>

namespace kep::test {

class UserInfoFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        LogOn("bob", 7, kAccountMember);
        profile->WebHost = web.BaseUrl();
        web.AcceptUploads("/kep/uploadphoto.php", "photo stored");
    }

    static TProfileRecord Record(int32_t id = 7, const std::string& name = "bob") {
        TProfileRecord r;
        r.UserId = id;
        r.AccountType = kAccountMember;
        r.UserName = name;
        r.FullName = "Bob Builder";
        r.Contact = "bob@example.test";
        r.About = "Likes captions.";
        r.Tokens = 3;
        r.Points = 120;
        r.RankIndex = 2;
        r.RankName = "Sharpie";
        r.Online = 1;
        r.CaptionsSent = 45;
        r.CaptionsWon = 6;
        r.DateRegistered = EncodeDate(2021, 3, 14);
        r.DateLastLogon = EncodeDate(2024, 6, 1) + EncodeTime(18, 30, 5, 0);
        return r;
    }

    std::unique_ptr<ui::TFormUserInfo> Open(const TProfileRecord& r) {
        auto form = std::make_unique<ui::TFormUserInfo>(*context);
        form->AskPassword = [this](QWidget*) -> std::optional<QString> {
            ++asked;
            return typedPassword;
        };
        form->ShowProfile(r, r.UserId == engine->OwnUserId());
        form->show();
        return form;
    }
    // The profile submissions the engine queued.
    std::vector<TProfileSubmission> Submissions() {
        std::vector<TProfileSubmission> out;
        for (const auto& c : Sent())
            if (c->Code() == csSubmitProfile)
                out.push_back(TProfileSubmission::Decode(c->PayloadBytes()));
        return out;
    }
    std::string PngFile(const std::string& name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        const auto path = folder / name;
        image.save(QString::fromStdString(path.string()), "PNG");
        return path.string();
    }
    // The clock moves on and the dialog's timer gets a turn.
    void Advance(int ms) {
        clock.Set(clock.Now() + MillisecondsSpan(ms));
        // Each open dialog's polling timer runs once now, however loaded the machine is.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* timer = w->findChild<QTimer*>("tmIface"))
                QMetaObject::invokeMethod(timer, "timeout");
        // What the timer's turn posted (a close, a repaint) is handled before the test looks.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    TTestWebServer web;
    std::optional<QString> typedPassword = QString("current pw");
    int asked = 0;
};

}  // namespace kep::test
