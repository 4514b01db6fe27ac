// The photo upload: the stored JPEG's size, the form's fields in order, the reply, the
// progress events on the calling thread, and failures that become the reply.
#include "engine/uKepPhotoUpload.h"
#include "platform/uFiles.h"
#include "HttpFixtures.h"
#include "PictureSamples.h"
#include "TestWebServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace kep {
namespace {

using namespace kep::test;

// A file that cannot be read comes out as an empty string, so a picture that was never stored
// fails at the decoding step and not here.
std::string ReadAll(const std::filesystem::path& path) { return ReadWholeFile(path).value_or(""); }

// Each test gets its own server, folder and HTTP client. The client lives as long as the test, so
// what it remembers between two uploads, such as cookies, can be checked.
class PhotoUpload : public ::testing::Test {
protected:
    TTestWebServer Server;
    TTempFolder Store{"upload"};
    THttpClient Http;

    void SetUp() override {
        SetUpUploadClient(Http);
        Server.AcceptUploads("/kep/uploadphoto.php", "photo stored");
    }

    // The user name and password are fixed because the form test compares them with what the
    // server received. Tests that need another folder or host call UploadPhoto themselves.
    std::string Upload(const TBitmap32& picture, const TKepUploadEvents& events = {}) {
        return UploadPhoto(Http, picture, "walter", "pw 42", Store.Folder(), Server.BaseUrl(),
                           events);
    }
};

TEST_F(PhotoUpload, StoresAndSendsAScaledJpeg) {
    // The longer side becomes 200 and the other follows in proportion: 300x400 gives 300 * 200 /
    // 400 = 150 wide. For 400x201 the exact height is 100.5 and 100 is expected, so the half is
    // not rounded up.
    const struct {
        int W, H, NewW, NewH;
    } cases[] = {
        {400, 300, 200, 150}, {300, 400, 150, 200}, {400, 201, 200, 100}, {500, 500, 200, 200}};
    // The server keeps the uploads of earlier cases, so each pass must add exactly one to the
    // list.
    std::size_t n = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(Upload(Gradient(c.W, c.H)), "photo stored");
        // The name is the same for each picture, so the file has to be read before the next case
        // replaces it.
        const std::string stored = ReadAll(Store.Path() / "newphoto.jpg");
        auto jpeg = DecodePicture(AsBytes(stored), TPictureFormat::Jpeg);
        ASSERT_TRUE(jpeg) << c.W << "x" << c.H;
        EXPECT_EQ(jpeg->Width, c.NewW) << c.W << "x" << c.H;
        EXPECT_EQ(jpeg->Height, c.NewH) << c.W << "x" << c.H;
        const auto uploads = Server.Uploads();
        ASSERT_EQ(uploads.size(), ++n);
        ASSERT_EQ(uploads.back().size(), 3u);
        EXPECT_EQ(uploads.back()[2].Content, stored) << "the stored file is the one sent";
    }
}

TEST_F(PhotoUpload, FormFieldsArriveInOrder) {
    Upload(Uniform(40, 30, 1, 2, 3));
    const auto uploads = Server.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    const auto& parts = uploads[0];
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].Name, "username");
    EXPECT_EQ(parts[0].Content, "walter");
    // An ordinary field must arrive without a file name; only the photo part carries one.
    EXPECT_EQ(parts[0].FileName, "");
    EXPECT_EQ(parts[1].Name, "password");
    EXPECT_EQ(parts[1].Content, "pw 42");
    EXPECT_EQ(parts[2].Name, "photo");
    EXPECT_EQ(parts[2].FileName, "newphoto.jpg");
    EXPECT_EQ(parts[2].ContentType, "image/jpeg");
    const auto requests = Server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Target, "/kep/uploadphoto.php");
    EXPECT_EQ(requests[0].UserAgent, "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(requests[0].Accept, "text/html, */*");
}

TEST_F(PhotoUpload, TheClientKeepsCookiesBetweenUploads) {
    Server.SetCookie("/kep/uploadphoto.php", "session=abc123");
    Upload(Uniform(20, 20, 1, 2, 3));
    Upload(Uniform(20, 20, 1, 2, 3));
    const auto requests = Server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The cookie arrives with the first reply, so the first request cannot carry it yet.
    EXPECT_EQ(requests[0].Cookie, "");
    EXPECT_EQ(requests[1].Cookie, "session=abc123");
}

TEST_F(PhotoUpload, ProgressEventsComeOnTheCallingThread) {
    const auto caller = std::this_thread::get_id();
    std::vector<std::string> seen;
    // The total announced at the start and the latest count, compared once the upload is over.
    int32_t expected = 0, last = 0;
    TKepUploadEvents events;
    events.OnHttpWorkBegin = [&](int mode, int32_t count) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        seen.push_back("begin " + std::to_string(mode));
        expected = count;
    };
    events.OnWork = [&](int mode, int32_t count) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_EQ(mode, 1);
        // A count may repeat but must not go back.
        EXPECT_GE(count, last);
        last = count;
    };
    events.OnHttpWorkEnd = [&](int mode) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        seen.push_back("end " + std::to_string(mode));
    };
    EXPECT_EQ(Upload(Gradient(400, 300), events), "photo stored");
    EXPECT_EQ(seen, (std::vector<std::string>{"begin 1", "end 1"}));
    // The announced total covers the whole request body, the two text fields and the form's
    // framing included, so it exceeds the size of the JPEG alone.
    EXPECT_GT(expected, static_cast<int32_t>(ReadAll(Store.Path() / "newphoto.jpg").size()));
    EXPECT_EQ(last, expected);
}

TEST_F(PhotoUpload, APictureWithoutSizeDoesNothing) {
    TBitmap32 empty;
    EXPECT_EQ(Upload(empty), "");
    // One side of zero is enough: a width of 10 with no height is treated like the empty bitmap.
    TBitmap32 flat(10, 0);
    EXPECT_EQ(Upload(flat), "");
    EXPECT_TRUE(Server.Requests().empty());
    EXPECT_FALSE(std::filesystem::exists(Store.Path() / "newphoto.jpg"));
}

TEST_F(PhotoUpload, FailedPostsBecomeTheReply) {
    Server.Fail("/kep/uploadphoto.php", 1, 500);
    EXPECT_EQ(Upload(Gradient(40, 30)), "HTTP/1.1 500 Internal Server Error");

    uint16_t port = 0;
    {
        TTestWebServer gone;
        // The port is noted before the server goes at the end of the block, which leaves an
        // address where no server of this test listens.
        port = gone.Port();
    }
    int begins = 0;
    TKepUploadEvents events;
    events.OnHttpWorkBegin = [&](int, int32_t) { ++begins; };
    const std::string reply = UploadPhoto(Http, Gradient(40, 30), "walter", "pw", Store.Folder(),
                                          "http://127.0.0.1:" + std::to_string(port), events);
    // Only the address is looked for, since the rest of the text may depend on the system.
    EXPECT_NE(reply.find("127.0.0.1"), std::string::npos) << reply;
    EXPECT_EQ(begins, 0) << "nothing was sent";
}

TEST_F(PhotoUpload, AFileThatCannotBeSavedIsAnError) {
    // The folder "missing" is never created, so the save fails. Saving comes before posting, which
    // is why the server sees no request.
    EXPECT_THROW(UploadPhoto(Http, Gradient(40, 30), "walter", "pw",
                             (Store.Path() / "missing" / "").string(), Server.BaseUrl(), {}),
                 Exception);
    EXPECT_TRUE(Server.Requests().empty());
}

}  // namespace
}  // namespace kep
