/*
 * Gives a test a settings form whose music and skins lie under a folder inside the fixture's own.
 * A test writes its packs and skins first and then calls Open, so the files are in place when the
 * form is built and reads the profile.
 */
#pragma once
// The settings dialog over a program folder of its own: music packs written with the pack
// writer, skin files, and the program-wide track cache emptied for every test.
#include "UiFixture.h"

#include "storage/uZPackageWriter.h"
#include "ui/dialogs/uSettings.h"
#include "ui/dialogs/uSettings_trackcache.h"

#include <QTabWidget>

#include <fstream>

namespace kep::test {

class SettingsFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        program = folder / "program";
        std::filesystem::create_directories(program / "music");
        std::filesystem::create_directories(program / "skins");
        ui::TrackCache().Clear();
    }
    // The cache outlives the fixture, so it is emptied here too, or later tests in the same
    // process could meet this test's tracks.
    void TearDown() override {
        ui::TrackCache().Clear();
        UiFixture::TearDown();
    }

    // The path is relative to music and may name subfolders, which are made first. The tracks
    // share four placeholder bytes, so they have names but no playable sound.
    void MusicPack(const std::string& path, const std::vector<std::string>& tracks) {
        TZPackageWriter writer;
        const std::vector<uint8_t> bytes{1, 2, 3, 4};
        for (const auto& t : tracks) writer.Add(t, bytes);
        std::filesystem::create_directories((program / "music" / path).parent_path());
        writer.Save((program / "music" / path).string());
    }
    void SkinFile(const std::string& path) {
        std::filesystem::create_directories((program / "skins" / path).parent_path());
        // An ofstream creates no folders, hence the line above.
        std::ofstream(program / "skins" / path) << "skin";
    }

    // The caller owns the form; one held in the test body is gone before TearDown resets the
    // context.
    std::unique_ptr<ui::TFormSettings> Open() {
        auto form = std::make_unique<ui::TFormSettings>(*context, nullptr, program.string() + "/");
        form->LoadFromProfile();
        return form;
    }
    static void ShowSoundPage(QWidget& form) {
        auto* tabs = Find<QTabWidget>(form, "pcMain");
        tabs->setCurrentWidget(Find<QWidget>(form, "tsSounds"));
    }

    std::filesystem::path program;
};

}  // namespace kep::test
