// The libcurl wrapper under the downloads and the upload: error statuses, the body limit,
// stopping a transfer from another thread, the schemes it fetches and the environment's
// proxy, which it must not use.
#include "platform/uHttpClient.h"
#include "TestWebServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>

namespace kep {
namespace {

using test::TTestWebServer;
using test::TTrickleEnd;

// Runs THttpClient against real connections on loopback and checks the bytes it returns or the
// message its failure carries. ErrorOf turns a failing Get into a string to compare: it returns
// the text of the EHttpError, writes the status only in that case, and gives "(no error)" when the
// fetch succeeds. Exceptions of another type pass through it and fail the test. Most tests
// register paths on a server first and then point a client at them. Limits, timeouts and the abort
// state belong to the client object and are set before the call they are meant to affect.
std::string ErrorOf(THttpClient& http, const std::string& url, int* status = nullptr) {
    try {
        http.Get(url);
    } catch (const EHttpError& e) {
        if (status) *status = e.Status();
        return e.what();
    }
    return "(no error)";
}

TEST(HttpClient, GetsTheBodyWithItsHeaders) {
    TTestWebServer server;
    // The length is given because the body holds a zero byte: 6 + 2 + 4 + 1 + 2 = 15 characters.
    // Built from the literal alone, the string would end at the zero, after 12.
    server.Serve("/a.txt", std::string("line 1\r\nline\0 2", 15));
    THttpClient http;
    EXPECT_EQ(http.Get(server.Url("/a.txt")), std::string("line 1\r\nline\0 2", 15));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].UserAgent, "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(requests[0].Accept, "text/html, */*");
    EXPECT_EQ(requests[0].Via, "");
}

TEST(HttpClient, ErrorStatusesFailNamingTheStatusLine) {
    TTestWebServer server;
    server.Serve("/broken", "x");
    server.Fail("/broken", -1, 500);
    THttpClient http;
    int status = 0;
    // No body was registered for /missing, which is what draws the 404. The message is the status
    // line as sent, while the number travels separately through Status().
    EXPECT_EQ(ErrorOf(http, server.Url("/missing"), &status), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(status, 404);
    EXPECT_EQ(ErrorOf(http, server.Url("/broken"), &status), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(status, 500);
}

TEST(HttpClient, RefusedConnectionFailsWithTheLibraryMessage) {
    uint16_t port = 0;
    {
        TTestWebServer gone;  // a port that was just in use and is closed now
        port = gone.Port();
    }
    THttpClient http;
    // Starts at -1 so that the check for 0 below proves the exception supplied it: without an
    // answer there is no HTTP status.
    int status = -1;
    const std::string error =
        ErrorOf(http, "http://127.0.0.1:" + std::to_string(port) + "/x", &status);
    EXPECT_NE(error.find("127.0.0.1"), std::string::npos) << error;
    EXPECT_EQ(status, 0);
}

TEST(HttpClient, BodiesAboveTheLimitAreRefused) {
    TTestWebServer server;
    server.Serve("/big", std::string(5000, 'b'));
    THttpClient http;
    // One byte below the body's 5000, then exactly 5000: the limit itself is still accepted. The
    // same client succeeds on the second Get, so a refusal leaves nothing behind.
    http.MaxBodyBytes = 4999;
    EXPECT_EQ(ErrorOf(http, server.Url("/big")), "Answer larger than 4999 bytes refused");
    http.MaxBodyBytes = 5000;
    EXPECT_EQ(http.Get(server.Url("/big")).size(), 5000u);
}

TEST(HttpClient, OnlyHttpAndHttpsAreFetched) {
    THttpClient http;
    // ErrorOf catches EHttpError alone, so the refusal has to arrive as that type. The wording is
    // left open.
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "dict://127.0.0.1/x"})
        EXPECT_NE(ErrorOf(http, url), "(no error)") << url;
}

TEST(HttpClient, AbortStopsASilentTransfer) {
    TTestWebServer server;
    // The answer's headers come at once, the first byte only after 8 seconds.
    server.Trickle("/silent", 5, 10, 8000);
    THttpClient http;
    // Get blocks, so it runs on a thread of its own while this one aborts. The lambda refers to
    // http and server; result is declared after both, and a future from std::async waits in its
    // destructor, so the thread cannot outlive them.
    auto result =
        std::async(std::launch::async, [&] { return ErrorOf(http, server.Url("/silent")); });
    while (server.RequestCount("/silent") == 0) std::this_thread::yield();
    // The request has been counted by now and the first body byte is seconds away, so the abort
    // falls into a transfer that is waiting and not into one yet to start.
    http.Abort();
    EXPECT_EQ(result.get(), "Transfer stopped");
    // Stopped for good until cleared.
    server.Serve("/ok", "fine");
    EXPECT_EQ(ErrorOf(http, server.Url("/ok")), "Transfer stopped");
    http.ClearAbort();
    EXPECT_EQ(http.Get(server.Url("/ok")), "fine");
}

TEST(HttpClient, SilentAndDrippingServersFailWithinTheTimeouts) {
    TTestWebServer server;
    server.Stall("/silent");
    server.Trickle("/drip", 1000, 300);  // headers at once, then a byte every 0.3 s
    struct TCase {
        const char* path;
        THttpTimeouts timeouts;
        const char* says;
    };
    // With 600 as the second value the client reports "timed out"; with 30000 there and 1 as the
    // last it reports "too slow". Both servers appear under both messages, so the setting decides
    // the message and not the kind of server.
    const TCase cases[] = {
        {"/silent", {10000, 600, 100, 30}, "timed out"},
        {"/drip", {10000, 600, 1, 30}, "timed out"},
        {"/drip", {10000, 30000, 100, 1}, "too slow"},
        {"/silent", {10000, 30000, 100, 1}, "too slow"},
    };
    for (const TCase& c : cases) {
        THttpClient http;
        http.Timeouts = c.timeouts;
        const auto start = std::chrono::steady_clock::now();
        const std::string error = ErrorOf(http, server.Url(c.path));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
        // The drip alone would last 1000 x 0.3 s = 300 s, so an end within five seconds means the
        // client gave up by itself.
        EXPECT_LT(took, std::chrono::seconds(5)) << c.path << ": " << error;
    }
}

TEST(HttpClient, NoProxyMeansDirectWhateverTheEnvironmentSays) {
    TTestWebServer server;
    server.Serve("/direct", "came straight");
    // Port 9 on loopback: nothing listens, so a request sent there would fail.
    const char* names[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};
    std::optional<std::string> saved[4];
    for (int i = 0; i < 4; ++i) {
        // The value is copied because the setenv that follows may invalidate the pointer from
        // getenv. An empty optional marks a variable that was not set, and it is later restored by
        // unsetting it.
        if (const char* v = std::getenv(names[i])) saved[i] = v;
        setenv(names[i], "http://127.0.0.1:9", 1);
    }
    // An exemption for loopback in this variable could let the test pass even if the proxy
    // variables were honoured.
    unsetenv("no_proxy");
    std::string body, error;
    {
        // Created after the variables are set, so both its construction and its transfer run under
        // them.
        THttpClient http;
        // The exception is kept as text so that the environment is put back before any check is
        // made.
        try {
            body = http.Get(server.Url("/direct"));
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(body, "came straight");
}

TEST(HttpClient, MultipartFieldsArriveInOrderWithTheFile) {
    TTestWebServer server;
    server.AcceptUploads("/up", "thanks");
    const std::string path = ::testing::TempDir() + "zumvo-http-client-part.bin";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite("\x01\x02\x00\x03", 1, 4, f);
        std::fclose(f);
    }
    THttpClient http;
    int begins = 0, ends = 0;
    int64_t expected = 0, last = 0;
    THttpWorkEvents events;
    events.OnWorkBegin = [&](TWorkMode mode, int64_t n) {
        EXPECT_EQ(mode, TWorkMode::Write);
        ++begins;
        expected = n;
    };
    events.OnWork = [&](TWorkMode, int64_t n) {
        // Progress is a running total, not the size of a step: it may repeat but must not fall.
        EXPECT_GE(n, last);
        last = n;
    };
    events.OnWorkEnd = [&](TWorkMode) { ++ends; };
    EXPECT_EQ(http.PostMultipart(server.Url("/up"), {{"b", "2"}, {"a", "1"}},
                                 {"file", path, "shown.bin", "application/x-test"}, events),
              "thanks");
    std::remove(path.c_str());
    const auto uploads = server.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    // Two fields, then the file. Sending b before a shows that the caller's order is kept and not
    // sorted. The ASSERTs guard the indexes used below.
    ASSERT_EQ(uploads[0].size(), 3u);
    EXPECT_EQ(uploads[0][0].Name, "b");
    EXPECT_EQ(uploads[0][0].Content, "2");
    EXPECT_EQ(uploads[0][1].Name, "a");
    EXPECT_EQ(uploads[0][2].Name, "file");
    EXPECT_EQ(uploads[0][2].FileName, "shown.bin");
    EXPECT_EQ(uploads[0][2].ContentType, "application/x-test");
    EXPECT_EQ(uploads[0][2].Content, std::string("\x01\x02\x00\x03", 4));
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // The announced total covers the whole form, with its boundaries, part headers and fields, so
    // it exceeds the file's four bytes; the last progress report must reach it exactly.
    EXPECT_GT(expected, 4);
    EXPECT_EQ(last, expected);
}

TEST(HttpClient, AFileThatCannotBeReadFailsThePost) {
    TTestWebServer server;
    server.AcceptUploads("/up", "thanks");
    THttpClient http;
    EXPECT_THROW(http.PostMultipart(server.Url("/up"), {},
                                    {"f", "/nonexistent/zumvo/x.jpg", "x.jpg", "image/jpeg"}),
                 EHttpError);
    // The unreadable file must not turn into a form with an empty part: the server has recorded no
    // upload.
    EXPECT_TRUE(server.Uploads().empty());
}

}  // namespace
}  // namespace kep
