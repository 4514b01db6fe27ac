// The web side: the server list, round pictures, photos and the photo upload.
#include "TServerFixture.h"
#include "protocol/uKepCodes.h"

#include <httplib.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kep::test {
namespace {

namespace fs = std::filesystem;

std::string Png(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0x80);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
        },
        &out, width, height, 3, pixels.data(), width * 3);
    return out;
}

class WebTest : public TServerTest {
protected:
    void SetUp() override {
        AddMember("alice", "secret1");
        StartServer();
        Http = std::make_unique<httplib::Client>("127.0.0.1", FServer->WebPort());
    }
    httplib::Result Upload(const std::string& name, const std::string& password, const std::string& photo) {
        httplib::MultipartFormDataItems form = {
            {"username", name, "", ""},
            {"password", password, "", ""},
            {"photo", photo, "newphoto.jpg", "image/jpeg"},
        };
        return Http->Post("/kep/uploadphoto.php", form);
    }
    std::unique_ptr<httplib::Client> Http;
};

TEST_F(WebTest, ServerListNamesTheGameServer) {
    const auto res = Http->Get("/hostsa.txt");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    std::istringstream lines(res->body);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "127.0.0.1:" + std::to_string(FServer->GamePort()) + "\r");
    EXPECT_NE(res->body.find("\nclient_ver=1.5\r\n"), std::string::npos);
    EXPECT_NE(res->body.find("\nserver_ver=1.5\r\n"), std::string::npos);
}

TEST_F(WebTest, DrawsAndServesRoundPicturesAndNothingElse) {
    const fs::path pictures = fs::path(FData.Path()) / "pictures";
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(pictures)) count += entry.path().extension() == ".jpg";
    EXPECT_EQ(count, 12u);

    const auto res = Http->Get("/pictures/scene07-balloons.jpg");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(res->body.data()),
                                      static_cast<int>(res->body.size()), &w, &h, &n));
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 360);

    fs::create_symlink(fs::path(FData.Path()) / "accounts.db", pictures / "link.jpg");
    for (const char* path : {"/pictures/..%2faccounts.db", "/pictures/%2e%2e%2faccounts.db",
                             "/pictures/../accounts.db", "/pictures/link.jpg", "/pictures/nothing.jpg",
                             "/photos/..%2f..%2frooms.ini", "/pictures/.hidden", "/accounts.db"}) {
        const auto refused = Http->Get(path);
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->status, 404) << path;
    }
}

TEST_F(WebTest, UploadedPhotoIsStoredServedAndAnnounced) {
    auto alice = Member("alice", "secret1");
    const auto res = Upload("alice", "secret1", Png(300, 400));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;

    std::string file = std::to_string(alice->Id());  // u<id>.jpg
    file.insert(file.begin(), 'u');
    file += ".jpg";
    const auto photo = Http->Get("/photos/" + file);
    ASSERT_TRUE(photo);
    ASSERT_EQ(photo->status, 200);
    ASSERT_GE(photo->body.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(photo->body[0]), 0xFF) << "stored again as JPEG";
    const auto perms = std::filesystem::status(FData.Path() + "/photos/" + file).permissions();
    EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(static_cast<uint8_t>(photo->body[1]), 0xD8);
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(photo->body.data()),
                                      static_cast<int>(photo->body.size()), &w, &h, &n));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 400);

    const std::string address = "http://127.0.0.1:" + std::to_string(FServer->WebPort()) + "/photos/" + file;
    // The logged-on user's record follows at once...
    TProfileRecord profile;
    for (int i = 0; i < 50 && profile.PhotoAddress != address; ++i) {
        alice->NameRequest(csWhois, "alice");
        const auto whois = alice->WaitForCode(scWhoisReply);
        ASSERT_TRUE(whois);
        profile = TProfileRecord::Decode(whois->Payload);
    }
    EXPECT_EQ(profile.PhotoAddress, address);
    // ...and the next logon carries it.
    alice->Send(csLogout);
    alice->Pump(100);
    EXPECT_EQ(Connect()->Logon("alice", "secret1", kLogonMember).PhotoAddress, address);
}

TEST_F(WebTest, UploadRefusals) {
    const std::string photos = FData.Path() + "/photos";
    const struct {
        const char* Name;
        const char* Password;
        std::string Photo;
        int Status;
        const char* Text;
    } cases[] = {
        {"alice", "wrong", Png(10, 10), 403, "Wrong user name or password"},
        {"nobody", "secret1", Png(10, 10), 403, "Wrong user name or password"},
        {"alice", "secret1", "this is not a picture", 400, "not a picture"},
        {"alice", "secret1", Png(9000, 1), 400, "at most 8192"},
        {"alice", "secret1", "", 400, "empty"},
    };
    for (const auto& c : cases) {
        const auto res = Upload(c.Name, c.Password, c.Photo);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.Status) << c.Text;
        EXPECT_NE(res->body.find(c.Text), std::string::npos) << res->body;
    }
    EXPECT_TRUE(fs::is_empty(photos)) << "nothing was stored";

    httplib::MultipartFormDataItems partial = {{"username", "alice", "", ""}};
    const auto missing = Http->Post("/kep/uploadphoto.php", partial);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 400);
    const auto plain = Http->Post("/kep/uploadphoto.php", "x", "text/plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 400);
}

} // namespace
} // namespace kep::test
