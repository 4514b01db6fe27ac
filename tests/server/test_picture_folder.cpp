// The host's own round pictures (--pictures DIR): checked with the photo limits, bad files
// logged and skipped, the folder read again when it changes, and the pictures served and
// shown in rotation.
#include "TServerFixture.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "protocol/uVocabulary.h"
#include "server/uPictureFolder.h"

#include <httplib.h>
#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace kep::test {
namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the file is complete when the
// call returns. A file already there under the name is replaced. Binary mode keeps the line-end
// bytes of the picture signatures as given.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A flat picture of the size in the format the name's extension gives.
void WritePicture(const fs::path& path, int width, int height) {
    // Three bytes a pixel, all 120, so a plain grey: 40 by 30 takes 3600 bytes. The cast comes
    // first so that the whole product is worked out in size_t.
    const std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, 120);
    const std::string ext = path.extension().string();
    const char* file = path.c_str();
    // The PNG writer also wants the length of a row in bytes, width * 3. Any extension other than
    // .png and .bmp ends up as a JPEG of quality 90.
    const int ok = ext == ".png" ? stbi_write_png(file, width, height, 3, pixels.data(), width * 3)
                   : ext == ".bmp" ? stbi_write_bmp(file, width, height, 3, pixels.data())
                                   : stbi_write_jpg(file, width, height, 3, pixels.data(), 90);
    // The stb writers return 0 on failure. A fatal assertion leaves only this helper: the calling
    // test is marked failed but runs on.
    ASSERT_NE(ok, 0) << path;
}

class PictureFolderTest : public TServerTest {
protected:
    // The folder has to exist before a test writes into it, as an ofstream makes no directories.
    // It lies beside the data folder's "pictures", which the rotation test expects not to be made.
    PictureFolderTest() {
        folder = fs::path(FData.Path()) / "own";
        fs::create_directories(folder);
    }
    fs::path folder;
};

TEST_F(PictureFolderTest, BadAndOversizedFilesAreLoggedOnceAndSkipped) {
    server::SetLogLevel(server::TLogLevel::Warning);
    WritePicture(folder / "a.png", 40, 30);
    WritePicture(folder / "b.jpg", 40, 30);
    WritePicture(folder / "c.bmp", 40, 30);
    // The eight signature bytes are those of a real PNG, so the kind is recognised and the failure
    // comes only at the header. text.gif below starts with the letters GIF but not with a full
    // signature, so it fails a step earlier.
    WriteBytes(folder / "broken.png", "\x89PNG\r\n\x1a\nnot really a picture");
    WriteBytes(folder / "text.gif", "GIF? no, words");
    WriteBytes(folder / "empty.jpg", "");
    // 300 by 10 is only 3000 pixels, so the limit on a side alone can refuse this one.
    WritePicture(folder / "wide.png", 300, 10);  // past 256 on a side
    // Both sides are under 256 but 200 * 200 is 40000 pixels, so only the limit on the total
    // applies.
    WritePicture(folder / "many.png", 200, 200);  // past 20000 pixels in all
    WriteBytes(folder / "notes.txt", "not a picture's name");
    server::TPhotoLimits limits;
    limits.MaxSide = 256;
    limits.MaxPixels = 20000;
    limits.MaxBytes = 64 * 1024;
    // Two letters and 65536 zero bytes make 65538, two over the limit; the expected log line gives
    // both numbers.
    WriteBytes(folder / "heavy.bmp", "BM" + std::string(limits.MaxBytes, '\0'));

    server::TPictureFolder pictures(folder.string(), limits);
    ::testing::internal::CaptureStderr();
    const std::vector<std::string> names = pictures.Refresh();
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The order counts in this comparison, so the names must come sorted however the file system
    // lists the folder.
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.jpg", "c.bmp"}));
    const std::string path = folder.string() + "/";
    for (const std::string& line : {
             "skipping \"" + path + "broken.png\": the picture's header can not be read",
             "skipping \"" + path + "text.gif\": not a PNG, JPEG, GIF or BMP picture",
             "skipping \"" + path + "empty.jpg\": the file is empty",
             "skipping \"" + path + "wide.png\": 300 by 10 pixels, more than 256 on a side",
             "skipping \"" + path + "many.png\": 200 by 200 pixels, more than 20000 pixels in all",
             "skipping \"" + path +
                 "heavy.bmp\": the file has 65538 bytes, more than the 65536 a picture may have",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
    // A name without a picture's extension is passed over silently, unlike text.gif, whose name
    // promises a picture.
    EXPECT_EQ(log.find("notes.txt"), std::string::npos) << log;

    // Nothing changed: nothing read again and nothing said again.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(pictures.Refresh(), names);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // A picture mended, one removed, one added: the next look sees them.
    WritePicture(folder / "broken.png", 20, 20);
    fs::remove(folder / "b.jpg");
    WritePicture(folder / "d.jpg", 20, 20);
    ::testing::internal::CaptureStderr();
    // The mended file takes its place in the sorted list, and b.jpg is gone from it.
    EXPECT_EQ(pictures.Refresh(),
              (std::vector<std::string>{"a.png", "broken.png", "c.bmp", "d.jpg"}));
    const std::string again = ::testing::internal::GetCapturedStderr();
    // Five bad files are still in the folder, but none of them changed, so they must not be
    // reported a second time.
    EXPECT_EQ(again.find("skipping"), std::string::npos) << again;
}

TEST_F(PictureFolderTest, ThreePicturesAreServedAndShownInRotation) {
    for (const char* name : {"one.png", "two.jpg", "three.bmp"})
        WritePicture(folder / name, 64, 48);
    // The first three bytes are right for a JPEG and the rest is not, so this name must turn up
    // neither in the rotation nor over HTTP.
    WriteBytes(folder / "broken.jpg", "\xFF\xD8\xFF broken");
    FOptions.PicturesDir = folder.string();
    // Short times let six rounds go by within the test's waits.
    FOptions.Core.Timings = {50, 200, 200, 50, 50, 6};
    StartServer();
    // The data folder's drawn pictures are not made for a host who brings their own.
    EXPECT_FALSE(fs::exists(fs::path(FData.Path()) / "pictures"));

    auto ann = Guest("Ann");
    auto bob = Guest("Bob");
    // A room game needs two players to start. Bob only makes up the number; what is shown is read
    // from Ann's connection.
    ASSERT_TRUE(ann->Join(1));
    ASSERT_TRUE(bob->Join(1));
    const std::string base =
        "http://127.0.0.1:" + std::to_string(FServer->WebPort()) + "/pictures/";
    std::vector<std::string> shown;
    // Each room state in gsPicture counts as one round. Nobody sends a caption, so a round goes
    // from its picture straight to its ending and the next picture follows soon.
    while (shown.size() < 6) {
        const auto got = ann->WaitFor(
            [](const TGot& g) {
                return g.Code() == scRoomState &&
                       TRoomStateRecord::Decode(g.Payload).GameState == gsPicture;
            },
            8000);
        ASSERT_TRUE(got) << "rounds seen: " << shown.size();
        const std::string address = TRoomStateRecord::Decode(got->Payload).PictureAddress;
        // rfind with position 0 matches only at the very start, so this is a starts-with check. It
        // is fatal because the substr below throws on an address shorter than the base.
        ASSERT_EQ(address.rfind(base, 0), 0u) << address;
        shown.push_back(address.substr(base.size()));
    }
    // Every picture once before any comes again, so never one twice in a row, and never the
    // broken one.
    const std::set<std::string> firstThree(shown.begin(), shown.begin() + 3);
    // Three names equal to a set of three means that no picture was repeated. The set also leaves
    // open which picture comes first.
    EXPECT_EQ(firstThree, (std::set<std::string>{"one.png", "three.bmp", "two.jpg"}));
    // The second turn repeats the order of the first: the fourth picture is the first again, the
    // fifth the second, the sixth the third.
    for (std::size_t i = 3; i < shown.size(); ++i) EXPECT_EQ(shown[i], shown[i - 3]) << i;

    httplib::Client http("127.0.0.1", FServer->WebPort());
    for (const std::string& name : firstThree) {
        const auto res = http.Get("/pictures/" + name);
        // The result is empty when no answer came at all, so this must hold before the status is
        // read.
        ASSERT_TRUE(res) << name;
        EXPECT_EQ(res->status, 200) << name;
        std::ifstream file(folder / name, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(res->body, bytes) << name;
    }
    // Nothing else of the host's folder is served.
    WriteBytes(folder / "diary.txt", "private");
    // One has a picture's name but failed the check, the other is no picture by its name and was
    // written after the start. Both get a plain 404.
    for (const char* name : {"broken.jpg", "diary.txt"}) {
        const auto res = http.Get(std::string("/pictures/") + name);
        ASSERT_TRUE(res) << name;
        EXPECT_EQ(res->status, 404) << name;
    }
}

TEST_F(PictureFolderTest, AMissingFolderStopsTheStart) {
    FOptions.PicturesDir = (folder / "nowhere").string();
    // Construction stands outside the try, so the test accepts the exception from Start alone.
    FServer = std::make_unique<server::TZumvoServer>(FOptions);
    try {
        FServer->Start();
        ADD_FAILURE() << "started without its pictures folder";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "the pictures folder \"" + FOptions.PicturesDir + "\" is not a folder");
    }
}

}  // namespace
}  // namespace kep::test
