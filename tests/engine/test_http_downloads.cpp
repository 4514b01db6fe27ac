// Downloads on worker threads: the handle's life, the tries, the address encoding, the
// conversion of pictures into 32-bit bitmaps, and stopping a download that still runs,
// against a real web server on 127.0.0.1.
#include "engine/uKepHttpDownloads.h"
#include "HttpFixtures.h"
#include "PictureSamples.h"
#include "TestWebServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kep {
namespace {

using namespace kep::test;

// Uses the download list as a caller would: start, wait for the handle to be done, read the error
// and the stream, release. Each test gets a fresh server, proxy settings and list; members are
// destroyed in reverse order, so the list goes before the settings it was built with and before
// the server its downloads talk to. Fetch covers the start and the wait and leaves the release to
// the test. The outcomes to tell apart are a stream with bytes, a null stream with an error text,
// and an empty stream without an error for a picture that could not be converted.
class Downloads : public ::testing::Test {
protected:
    TTestWebServer Server;
    TKepProxySettings Proxy;
    TKepHttpDownloads List{Proxy};

    // Starts a download and waits until it is done.
    TKepHttpDownload Fetch(const std::string& url, bool asBitmap, int tries) {
        TKepHttpDownload d = List.StartHttpDownload(url, asBitmap, tries);
        EXPECT_TRUE(WaitDone(List, d)) << url;
        return d;
    }
};

TEST_F(Downloads, BytesArriveUnchangedWithoutConversion) {
    // The closing zero byte is added as a counted string, because appending the literal "\0" would
    // add nothing.
    const std::string body = "127.0.0.1:7080\r\nclient_ver=1.6\r\n" + std::string(1, '\0');
    Server.Serve("/hostsa.txt", body);
    TKepHttpDownload d = Fetch(Server.Url("/hostsa.txt"), false, 1);
    EXPECT_EQ(List.HttpDownloadError(d), "");
    // The list hands out a pointer and not a copy, so the bytes are read before the handle is
    // released.
    const std::vector<uint8_t>* stream = List.HttpDownloadStream(d);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(AsString(*stream), body);
    List.ReleaseHttpDownload(d);
    EXPECT_EQ(List.Count(), 0u);
}

TEST_F(Downloads, BlanksAreSentAsPercent20AfterTrimming) {
    Server.Serve("/my pics/a b.txt", "found");
    // Trimming has to come before encoding, or the outer blanks would turn into %20 in front of
    // "http". The page is registered with plain blanks, while Target keeps the path as it was
    // sent.
    TKepHttpDownload d = Fetch("  " + Server.Url("/my pics/a b.txt") + " ", false, 1);
    EXPECT_EQ(List.HttpDownloadError(d), "");
    ASSERT_NE(List.HttpDownloadStream(d), nullptr);
    EXPECT_EQ(AsString(*List.HttpDownloadStream(d)), "found");
    const auto requests = Server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Target, "/my%20pics/a%20b.txt");
    List.ReleaseHttpDownload(d);
}

TEST_F(Downloads, EncodeAddressChangesOnlySpaces) {
    // EncodeAddress itself does not trim: the blank at the end becomes %20, and two in a row
    // become two. "%41" stays as it is, so an address that is already encoded is not encoded
    // twice.
    EXPECT_EQ(TKepHttpDownloads::EncodeAddress("http://h/a b  c.txt?x=1&y=ä%41 "),
              "http://h/a%20b%20%20c.txt?x=1&y=ä%41%20");
    EXPECT_EQ(TKepHttpDownloads::EncodeAddress(""), "");
}

TEST_F(Downloads, TriesCountAttemptsAndAtLeastOneIsMade) {
    // The requests made are the smaller of Failures + 1 and max(Tries, 1). For 3 tries and 5
    // failures that is min(6, 3) = 3, without success; for 3 and 2 it is min(3, 3) = 3, the last
    // one succeeding.
    const struct {
        int Tries;
        int Failures;
        bool Succeeds;
        std::size_t Requests;
    } cases[] = {
        {2, 1, true, 2},  // fails once, then answers
        {0, 0, true, 1},  // no tries still means one attempt
        {0, 1, false, 1}, {1, 1, false, 1}, {3, 5, false, 3}, {3, 2, true, 3},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case has its own path, so request counts and leftover failures do not carry over to
        // the next.
        const std::string path = "/try" + std::to_string(++n) + ".txt";
        Server.Serve(path, "body");
        Server.Fail(path, c.Failures, 500);
        TKepHttpDownload d = Fetch(Server.Url(path), false, c.Tries);
        const std::string label =
            "tries " + std::to_string(c.Tries) + ", failures " + std::to_string(c.Failures);
        EXPECT_EQ(Server.RequestCount(path), c.Requests) << label;
        if (c.Succeeds) {
            // A success after failed attempts leaves no error behind, as in the case of 2 tries
            // and 1 failure.
            EXPECT_EQ(List.HttpDownloadError(d), "") << label;
            ASSERT_NE(List.HttpDownloadStream(d), nullptr) << label;
            EXPECT_EQ(AsString(*List.HttpDownloadStream(d)), "body") << label;
        } else {
            EXPECT_EQ(List.HttpDownloadError(d), "HTTP/1.1 500 Internal Server Error") << label;
            EXPECT_EQ(List.HttpDownloadStream(d), nullptr) << label;
        }
        List.ReleaseHttpDownload(d);
    }
}

TEST_F(Downloads, ErrorStatusIsTheLastAttemptsMessage) {
    TKepHttpDownload d = Fetch(Server.Url("/nothing.png"), true, 2);
    EXPECT_EQ(List.HttpDownloadError(d), "HTTP/1.1 404 Not Found");
    // A bitmap was asked for, yet the stream is null and not empty: that keeps a failed transfer
    // apart from a picture that arrived but could not be read.
    EXPECT_EQ(List.HttpDownloadStream(d), nullptr);
    // A 404 is tried again like any other failure, so two tries make two requests.
    EXPECT_EQ(Server.RequestCount("/nothing.png"), 2u);
    List.ReleaseHttpDownload(d);
}

TEST_F(Downloads, AnEmptyAddressMakesNoAttempt) {
    TKepHttpDownload d = Fetch("   ", false, 3);
    // The download still becomes done, so a waiting caller gets on. With neither error nor stream,
    // an empty error text alone does not prove that data arrived.
    EXPECT_EQ(List.HttpDownloadError(d), "");
    EXPECT_EQ(List.HttpDownloadStream(d), nullptr);
    EXPECT_TRUE(Server.Requests().empty());
    List.ReleaseHttpDownload(d);
}

TEST_F(Downloads, PicturesBecome32BitBitmapsByExtension) {
    // Nine pixels make 27 bytes in a 24-bit BMP row, padded to 28, so a reader that ignores the
    // padding would not get the same pixels.
    const TBitmap32 picture = Gradient(9, 6);
    const std::string png = PngFile(picture), jpeg = JpegFile(picture), bmp = Bmp24File(picture);
    const struct {
        const char* Path;
        std::string Body;
        int Width, Height;
        // False for JPEG, which loses detail, and for the GIF, which is a different picture from
        // the gradient.
        bool Exact;
    } cases[] = {
        {"/p.png", png, 9, 6, true},    {"/p.PNG", png, 9, 6, true},
        {"/p.bmp", bmp, 9, 6, true},    {"/p.gif", GifFile2x1(), 2, 1, false},
        {"/p.jpg", jpeg, 9, 6, false},  {"/p.jpeg", jpeg, 9, 6, false},
        {"/p.JPEG", jpeg, 9, 6, false}, {"/p.JpEg", jpeg, 9, 6, false},
    };
    for (const auto& c : cases) {
        Server.Serve(c.Path, c.Body);
        TKepHttpDownload d = Fetch(Server.Url(c.Path), true, 1);
        EXPECT_EQ(List.HttpDownloadError(d), "") << c.Path;
        const std::vector<uint8_t>* stream = List.HttpDownloadStream(d);
        ASSERT_NE(stream, nullptr) << c.Path;
        // 54 bytes are the two BMP headers, 14 + 40; the bit depth read below lies at 14 + 14 =
        // 28.
        ASSERT_GE(stream->size(), 54u) << c.Path;
        EXPECT_EQ((*stream)[0], 'B') << c.Path;
        EXPECT_EQ((*stream)[28], 32) << c.Path;  // bits per pixel
        auto bitmap = DecodePicture(*stream, TPictureFormat::Bmp);
        ASSERT_TRUE(bitmap) << c.Path;
        EXPECT_EQ(bitmap->Width, c.Width) << c.Path;
        EXPECT_EQ(bitmap->Height, c.Height) << c.Path;
        if (c.Exact) {
            EXPECT_EQ(bitmap->Pixels, picture.Pixels) << c.Path;
        }
        List.ReleaseHttpDownload(d);
    }
}

TEST_F(Downloads, OtherExtensionsAndBadPicturesGiveAnEmptyResultWithoutError) {
    const std::string png = PngFile(Gradient(16, 16));
    // With /p.jpg the extension alone picks the decoder: the PNG inside is valid, but it is not
    // recognised by its content.
    const struct {
        const char* Path;
        std::string Body;
    } cases[] = {
        {"/p.tif", png},  // not a format the client reads
        {"/photo", png},  // no extension at all
        {"/p.jpg", png},  // a PNG under the name of a JPEG
        {"/cut.png", png.substr(0, png.size() / 2)},
        {"/junk.gif", "GIF89a but nothing else of a picture"},
    };
    for (const auto& c : cases) {
        Server.Serve(c.Path, c.Body);
        TKepHttpDownload d = Fetch(Server.Url(c.Path), true, 1);
        EXPECT_EQ(List.HttpDownloadError(d), "") << c.Path;
        const std::vector<uint8_t>* stream = List.HttpDownloadStream(d);
        ASSERT_NE(stream, nullptr) << c.Path;
        EXPECT_TRUE(stream->empty()) << c.Path;
        List.ReleaseHttpDownload(d);
    }
}

TEST_F(Downloads, QueriesAnswerNothingBeforeFinishedAndForUnknownHandles) {
    Server.Trickle("/slow.bin", 400, 25);
    TKepHttpDownload running = List.StartHttpDownload(Server.Url("/slow.bin"), false, 1);
    while (Server.RequestCount("/slow.bin") == 0) std::this_thread::yield();
    // A byte every 25 ms makes 400 bytes last ten seconds, so the download is still running here.
    // Until it is done the empty error says nothing about success, so callers have to ask
    // HttpDownloadDone first.
    EXPECT_FALSE(List.HttpDownloadDone(running));
    EXPECT_EQ(List.HttpDownloadStream(running), nullptr);
    EXPECT_EQ(List.HttpDownloadError(running), "");

    Server.Serve("/quick.txt", "quick");
    TKepHttpDownload released = Fetch(Server.Url("/quick.txt"), false, 1);
    ASSERT_NE(List.HttpDownloadStream(released), nullptr);
    List.ReleaseHttpDownload(released);
    int somewhere = 0;
    // The address of a local variable is a value the list cannot have issued. Such a handle has to
    // be looked up by comparison, since following it would read an int as if it were a download.
    const auto neverIssued = reinterpret_cast<TKepHttpDownload>(&somewhere);
    for (TKepHttpDownload h : {released, neverIssued, static_cast<TKepHttpDownload>(nullptr)}) {
        EXPECT_FALSE(List.HttpDownloadDone(h));
        EXPECT_EQ(List.HttpDownloadStream(h), nullptr);
        EXPECT_EQ(List.HttpDownloadError(h), "");
        List.ReleaseHttpDownload(h);  // ignored
    }
    // Only the running download is left: the ignored releases took nothing away from it.
    EXPECT_EQ(List.Count(), 1u);
    List.ReleaseHttpDownload(running);
}

TEST_F(Downloads, ReleasingARunningDownloadStopsIt) {
    // 400 bytes, one every 25 ms: ten seconds unless the client goes away.
    Server.Trickle("/slow.bin", 400, 25);
    // Three tries are allowed, so a stop that was mistaken for a failed attempt would show up as a
    // second request.
    TKepHttpDownload d = List.StartHttpDownload(Server.Url("/slow.bin"), false, 3);
    while (Server.RequestCount("/slow.bin") == 0) std::this_thread::yield();
    // About two bytes' worth of time, so the release is likely to fall in the middle of the body.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    List.ReleaseHttpDownload(d);
    EXPECT_EQ(List.Count(), 0u);
    // The list is empty at once, but the server notices the closed connection only when it goes on
    // sending, so the test waits for that.
    ASSERT_TRUE(Server.WaitForTrickleEnd("/slow.bin"));
    EXPECT_EQ(Server.TrickleEnd("/slow.bin"), TTrickleEnd::ClientGone);
    // A stopped download makes no further attempt.
    EXPECT_EQ(Server.RequestCount("/slow.bin"), 1u);
}

TEST_F(Downloads, FreeHttpDownloadsStopsAndFreesEveryDownload) {
    Server.Trickle("/a.bin", 400, 25);
    Server.Trickle("/b.bin", 400, 25);
    Server.Serve("/c.txt", "c");
    List.StartHttpDownload(Server.Url("/a.bin"), false, 1);
    List.StartHttpDownload(Server.Url("/b.bin"), true, 1);
    // This one is finished but not released, so the call below meets running and finished
    // downloads together. The handles are dropped on purpose: freeing goes through the list.
    WaitDone(List, List.StartHttpDownload(Server.Url("/c.txt"), false, 1));
    while (Server.RequestCount("/a.bin") == 0 || Server.RequestCount("/b.bin") == 0)
        std::this_thread::yield();
    List.FreeHttpDownloads();
    EXPECT_EQ(List.Count(), 0u);
    ASSERT_TRUE(Server.WaitForTrickleEnd("/a.bin"));
    ASSERT_TRUE(Server.WaitForTrickleEnd("/b.bin"));
    EXPECT_EQ(Server.TrickleEnd("/a.bin"), TTrickleEnd::ClientGone);
    EXPECT_EQ(Server.TrickleEnd("/b.bin"), TTrickleEnd::ClientGone);
}

TEST_F(Downloads, DownloadsRunInParallelOnNamedThreads) {
    Server.Trickle("/a.bin", 400, 25);
    Server.Trickle("/b.bin", 400, 25);
    TKepHttpDownload a = List.StartHttpDownload(Server.Url("/a.bin"), false, 1);
    TKepHttpDownload b = List.StartHttpDownload(Server.Url("/b.bin"), false, 1);
    // Both are being answered at once: neither waits for the other.
    while (Server.RequestCount("/a.bin") == 0 || Server.RequestCount("/b.bin") == 0)
        std::this_thread::yield();
    int named = 0;
    // On Linux this directory has one entry per thread of the process, and comm holds the thread's
    // name, cut to 15 characters; hence "kep http loadin". If a thread ends during the walk, its
    // name reads as empty and is not counted.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "kep http loadin") ++named;
    }
    // Both downloads must still be running for this count, which their ten seconds allow. They are
    // released only afterwards.
    EXPECT_EQ(named, 2);
    List.ReleaseHttpDownload(a);
    List.ReleaseHttpDownload(b);
}

}  // namespace
}  // namespace kep
