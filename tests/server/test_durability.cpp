// What the service confirms stays stored: the database shared with other connections and
// programs while it runs and then killed, and a full disk answered as a failure with the old
// data kept.
#include "TProgram.h"
#include "TServerFixture.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "server/uAccounts.h"

#include <httplib.h>
#include <sqlite3.h>
#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kep::test {
namespace {

namespace fs = std::filesystem;

// Makes an RGB image in memory whose bytes follow a fixed formula, so a given size gives the same
// picture on each run. The values run 0, 138, 25 and so on and never pass 250, so the cast to a
// byte loses nothing.
std::string Png(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7919 % 251);
    std::string out;
    // The writer takes a plain function pointer, so the lambda can capture nothing and gets the
    // output string through the context argument. It appends, which stays right however many
    // pieces the data comes in.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &out, width, height, 3, pixels.data(), width * 3);
    return out;
}

// Gives an empty string when the file can not be opened, so a caller that compares contents must
// first check that it got some.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The registration form's cookie and token, then a registration with them.
httplib::Result Register(httplib::Client& http, const std::string& name,
                         const std::string& password) {
    // The token in the form and the cookie sent with it go back together, so each registration
    // fetches a form of its own first. When that fails, the failed result is returned and the
    // caller's check on it stops the test.
    auto form = http.Get("/register");
    if (!form) return form;
    // Only the part before the first ";" goes back to the server: "a=b; Path=/" becomes "a=b".
    // With no ";" the whole value is kept.
    const std::string cookie = form->get_header_value("Set-Cookie")
                                   .substr(0, form->get_header_value("Set-Cookie").find(';'));
    const std::string mark = "name=\"token\" value=\"";
    // The token starts right after the marker text and ends before the next quote.
    const std::size_t at = form->body.find(mark) + mark.size();
    const std::string token = form->body.substr(at, form->body.find('"', at) - at);
    const httplib::Headers headers{{"Cookie", cookie}};
    const httplib::Params params{
        {"name", name}, {"password", password}, {"password2", password}, {"token", token}};
    return http.Post("/register", headers, params);
}

// Another program that opens the database, reads it and closes it again.
void OtherProgramReads(const std::string& database) {
    // A real child process is used, so the database is opened and closed outside the test's own
    // process, as a separate tool would do it.
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) {
            // Waits up to five seconds for a lock held by the running service; without it a busy
            // database would fail the read at once.
            sqlite3_busy_timeout(db, 5000);
            rc = sqlite3_exec(db, "SELECT count(*) FROM members", nullptr, nullptr, nullptr);
        }
        // SQLite wants the handle closed even when opening failed, and closing a null handle does
        // nothing.
        sqlite3_close(db);
        // _exit leaves without running exit handlers or flushing buffers copied from the parent; a
        // normal return would carry on with the tests in the child as well.
        _exit(rc == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    // Waiting makes sure the other program has closed the database before the test goes on, and
    // leaves no zombie process.
    waitpid(child, &status, 0);
}

// While the service runs, others keep opening and closing its database, and each round stores
// something through the service. The program is then killed, and a new connection must find
// whatever had been confirmed.
TEST(Durability, ConfirmedWritesSurviveOtherReadersAndAKill) {
    TTempDir data;
    const std::string database = data.Path() + "/accounts.db";
    {
        // Alice has to be stored before the program starts, and the scope closes this connection
        // first, so that the service begins with the file to itself.
        server::TAccounts accounts(database, server::THashCost::Minimal);
        accounts.AddMember("alice", "secret1", false, 46000.0);
    }
    // Port 0 lets the system choose free ports, so tests can run side by side; the numbers chosen
    // are read from the program object below.
    TProgram program({"--game-port", "0", "--web-port", "0", "--data", data.Path(),
                      "--registrations", "1000", "--registrations-all", "1000", "--quiet"});
    ASSERT_NE(program.WebPort, 0) << "no ports line";
    httplib::Client http("127.0.0.1", program.WebPort);
    TTestClient alice(program.GamePort);
    alice.Logon("alice", "secret1", kLogonMember);

    std::vector<std::string> registered;
    std::string about;
    // Twelve rounds give each of the three kinds of visitor four turns. Every round also registers
    // one member, so the list ends with 16 names: op0, op3, op6 and op9, and reg0 to reg11.
    for (int i = 0; i < 12; ++i) {
        // The operator's command, another program and another connection of this one.
        if (i % 3 == 0) {
            // The doubled backslash leaves "\n" for the shell's printf to turn into a line end.
            // The binary's path is a macro that joins the literals at compile time.
            const std::string command =
                "printf 'secret1\\n' | " ZUMVO_SERVER_BINARY " user add op" + std::to_string(i) +
                " --data " + data.Path() + " >/dev/null 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0);
            registered.push_back("op" + std::to_string(i));
        } else if (i % 3 == 1) {
            OtherProgramReads(database);
        } else {
            server::TAccounts reader(database, server::THashCost::Minimal);
            EXPECT_TRUE(reader.FindMember("alice"));
        }
        const std::string name = "reg" + std::to_string(i);
        const auto res = Register(http, name, "secret1");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        // A name is noted only after status 200, as the test may demand only what the service has
        // confirmed. For the same reason the new About text is kept only after scProfileUpdated
        // arrives, and ends as "about 11".
        registered.push_back(name);

        TProfileSubmission submission;
        submission.UserId = alice.Id();
        submission.UserName = "alice";
        submission.About = "about " + std::to_string(i);
        submission.CurrentPassword = "secret1";
        alice.Send(csSubmitProfile, 0, -1, 0, submission.Encode(), alice.Id());
        ASSERT_TRUE(alice.WaitForCode(scProfileUpdated));
        about = submission.About;
    }
    // One more visitor comes and goes after the last write, so the kill follows directly on
    // another program's close.
    OtherProgramReads(database);
    program.Kill();

    server::TAccounts after(database, server::THashCost::Minimal);
    for (const std::string& name : registered)
        EXPECT_TRUE(after.FindMember(name)) << name << " was lost";
    const auto member = after.FindMember("alice");
    ASSERT_TRUE(member);
    EXPECT_EQ(member->About, about);
}

// A small filesystem of its own for the data folder, so that it can be filled.
class FullDiskTest : public TServerTest {
protected:
    // A skip here also skips the test body, but GoogleTest still calls TearDown, which therefore
    // has to cope with a filesystem that was never mounted.
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP()
                << "a small filesystem needs root to mount; the full-disk cases were not run";
        FMount = FData.Path() + "/small";
        fs::create_directories(FMount);
        if (mount("tmpfs", FMount.c_str(), "tmpfs", 0, "size=4m,mode=0700") != 0)
            GTEST_SKIP() << "tmpfs could not be mounted here; the full-disk cases were not run";
        // Set only once the mount has succeeded, since TearDown unmounts on the strength of this
        // flag.
        FMounted = true;
        // The whole data folder lies on the small filesystem, photos and database alike, so
        // filling it starves both. A photo may take 512 KB of the 4 MB, which leaves ample room
        // for the first upload.
        FOptions.DataDir = FMount;
        FOptions.Photos.MaxBytes = 512 * 1024;
        server::TAccounts accounts(FMount + "/accounts.db", server::THashCost::Minimal);
        accounts.AddMember("alice", "secret1", false, 46000.0);
    }
    void TearDown() override {
        // The base class cleans up first and the filesystem goes after it; MNT_DETACH lets the
        // unmount succeed even if something still has a file open there.
        TServerTest::TearDown();
        if (FMounted) umount2(FMount.c_str(), MNT_DETACH);
    }
    // Fills what is left of the small filesystem.
    void Fill() {
        // Writes blocks until the stream reports a failure, which is how the loop ends. The file
        // stays and holds the space until the test removes it.
        std::ofstream filler(FMount + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    }
    httplib::Result Upload(httplib::Client& http, const std::string& photo) {
        httplib::MultipartFormDataItems form = {{"username", "alice", "", ""},
                                                {"password", "secret1", "", ""},
                                                {"photo", photo, "p.png", "image/png"}};
        return http.Post("/kep/uploadphoto.php", form);
    }

    std::string FMount;
    bool FMounted = false;
};

TEST_F(FullDiskTest, FailuresAreAnsweredAndTheOldDataKept) {
    StartServer();
    auto alice = Member("alice", "secret1");
    httplib::Client http("127.0.0.1", FServer->WebPort());
    // Uploaded while there is still room, so that there is an old photo to lose. Its bytes are
    // kept for comparison after the failed upload.
    const auto first = Upload(http, Png(200, 200));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body;
    const std::string file = FMount + "/photos/u" + std::to_string(alice->Id()) + ".jpg";
    const std::string old = ReadFile(file);
    ASSERT_FALSE(old.empty());

    Fill();
    // Small enough to sit in a stream's buffer until the file is closed.
    const auto photo = Upload(http, Png(32, 32));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->status, 500);
    EXPECT_NE(photo->body.find("could not store the photo"), std::string::npos) << photo->body;
    EXPECT_EQ(photo->body.find("OK"), std::string::npos) << photo->body;
    // The comparison sits inside EXPECT_TRUE, so a failure prints the message and not two binary
    // files.
    EXPECT_TRUE(ReadFile(file) == old) << "the old photo was damaged";
    // The old photo must be the only entry in the folder; a leftover under any other name fails
    // here.
    for (const auto& entry : fs::directory_iterator(FMount + "/photos"))
        EXPECT_EQ(entry.path().string(), file) << "a temporary file was left behind";

    TProfileSubmission submission;
    submission.UserId = alice->Id();
    submission.UserName = "alice";
    // A long text, so that storing the profile needs space the disk no longer has.
    submission.About = std::string(3000, 'a');
    submission.CurrentPassword = "secret1";
    alice->Send(csSubmitProfile, 0, -1, 0, submission.Encode(), alice->Id());
    EXPECT_EQ(alice->WaitForError(),
              "The server could not store your profile; your profile was not changed");

    const auto registration = Register(http, "newbie", "secret1");
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->status, 503);
    EXPECT_NE(registration->body.find("could not store your registration"), std::string::npos)
        << registration->body;

    // With room again, the same work is stored.
    fs::remove(FMount + "/filler");
    // This picture has another size than the first one, so the stored file must differ from the
    // old bytes if the upload really replaced it.
    const auto again = Upload(http, Png(32, 32));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << again->body;
    EXPECT_FALSE(ReadFile(file) == old);
}

}  // namespace
}  // namespace kep::test
