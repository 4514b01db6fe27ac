// The web side: the server list, round pictures, photos and the photo upload.
#include "TServerFixture.h"
#include "PlayedHosts.h"
#include "protocol/uKepCodes.h"
#include "server/uByteRanges.h"

#include <httplib.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace kep::test {
namespace {

namespace fs = std::filesystem;

// Encodes a solid grey RGB picture in memory, so no test picture has to lie on disk. The row
// stride given to the writer is width * 3 because the pixels are packed without padding.
std::string Png(int width, int height) {
    std::vector<uint8_t> pixels(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0x80);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // Appends rather than assigns, so the result is whole even if the writer hands over
            // the file in several pieces.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &out, width, height, 3, pixels.data(), width * 3);
    return out;
}

// A whole PNG of one-bit grey, all black: a huge picture in a small file.
std::string HugeBlackPng(uint32_t width, uint32_t height) {
    // A PNG row is one filter byte followed by the pixels packed eight to a byte, rounded up. For
    // width 2049 that is 1 + 2056 / 8 = 258 bytes; for 8192 it is 1025.
    const std::size_t row = 1 + (width + 7) / 8;
    // Zero serves twice here: as the filter type "none" at the start of each row and as black for
    // the pixels.
    std::vector<uint8_t> raw(row * height, 0);
    // packedSize is the buffer's capacity going into compress2 and the true length coming out,
    // which is why the buffer is cut to it afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK)
        return {};
    packed.resize(packedSize);
    std::string out = "\x89PNG\r\n\x1a\n";
    // Writes one PNG chunk: big-endian data length, four-letter type, data, CRC. The length counts
    // the data alone, while the CRC covers type and data together; a decoder that checks either
    // would reject the file if they were mixed up.
    const auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        const auto be32 = [&](uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                out += static_cast<char>((v >> shift) & 0xff);
        };
        be32(static_cast<uint32_t>(data.size()));
        std::string body(type);
        body.append(data.begin(), data.end());
        out += body;
        be32(static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    // The IHDR data must come to 13 bytes: four each for width and height, high byte first, then
    // five single-byte settings.
    std::vector<uint8_t> header;
    for (const uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<uint8_t>((v >> shift) & 0xff));
    header.insert(header.end(), {1, 0, 0, 0, 0});  // 1 bit, grey, deflate, no filter, no interlace
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return out;
}

// Fixture for the tests that talk to the web side as an ordinary HTTP client, with one member,
// alice, already on file.
class WebTest : public TServerTest {
protected:
    void SetUp() override {
        AddMember("alice", "secret1");
        StartServer();
        // Created after StartServer because the port is asked of the running server.
        Http = std::make_unique<httplib::Client>("127.0.0.1", FServer->WebPort());
    }
    // Posts the upload form with the three fields the page expects. The result converts to false
    // when no HTTP answer came at all, so callers assert on it before reading the status.
    httplib::Result Upload(const std::string& name, const std::string& password,
                           const std::string& photo) {
        // Each item is name, content, file name, content type. The photo is always announced as a
        // JPEG, though the tests put PNG data or plain text in it, so what the server decides has
        // to come from the content.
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
    // getline splits at the line feed and leaves the carriage return in place, so the comparison
    // below also checks that the first line ends in CRLF.
    std::istringstream lines(res->body);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "127.0.0.1:" + std::to_string(FServer->GamePort()) + "\r");
    // The leading line feed in the search text makes the setting start a line of its own, after
    // the first one, and the trailing CRLF rules out a longer version number.
    EXPECT_NE(res->body.find("\nclient_ver=1.5\r\n"), std::string::npos);
    EXPECT_NE(res->body.find("\nserver_ver=1.5\r\n"), std::string::npos);
}

TEST_F(WebTest, DrawsAndServesRoundPicturesAndNothingElse) {
    const fs::path pictures = fs::path(FData.Path()) / "pictures";
    // Adds one for each directory entry with the .jpg extension. This runs before link.jpg is
    // created further down, which would otherwise be counted as a thirteenth.
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(pictures))
        count += entry.path().extension() == ".jpg";
    EXPECT_EQ(count, 12u);

    const auto res = Http->Get("/pictures/scene07-balloons.jpg");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
    int w = 0, h = 0, n = 0;
    // Reads the dimensions from the picture's header without decoding the pixels.
    ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(res->body.data()),
                                      static_cast<int>(res->body.size()), &w, &h, &n));
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 360);

    // The link has an acceptable name and sits in the right folder, but its target lies outside
    // it. It covers the case that checking the requested path as text would miss.
    fs::create_symlink(fs::path(FData.Path()) / "accounts.db", pictures / "link.jpg");
    for (const char* path :
         {"/pictures/..%2faccounts.db", "/pictures/%2e%2e%2faccounts.db",
          "/pictures/../accounts.db", "/pictures/link.jpg", "/pictures/nothing.jpg",
          "/photos/..%2f..%2frooms.ini", "/pictures/.hidden", "/accounts.db"}) {
        // Refused paths and the plainly absent nothing.jpg get the same 404, so the answer does
        // not reveal whether a file exists. The %2e and %2f forms are a dot and a slash, which
        // turn into a parent path only once decoded.
        const auto refused = Http->Get(path);
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->status, 404) << path;
    }
}

// Follows one photo from the upload to the places it must show up: the photos folder, the web
// address, the profile of a member who is logged on, and the profile given at the next logon.
// Alice therefore logs on before the upload.
TEST_F(WebTest, UploadedPhotoIsStoredServedAndAnnounced) {
    auto alice = Member("alice", "secret1");
    const auto res = Upload("alice", "secret1", Png(300, 400));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;

    // The file is named after the user id, not the user name: id 7 gives u7.jpg.
    std::string file = std::to_string(alice->Id());  // u<id>.jpg
    file.insert(file.begin(), 'u');
    file += ".jpg";
    const auto photo = Http->Get("/photos/" + file);
    ASSERT_TRUE(photo);
    ASSERT_EQ(photo->status, 200);
    // The two bytes read below, FF D8, open a JPEG file. The upload was a PNG, so finding them
    // shows that the picture was encoded anew and not stored as it came.
    ASSERT_GE(photo->body.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(photo->body[0]), 0xFF) << "stored again as JPEG";
    const auto perms = std::filesystem::status(FData.Path() + "/photos/" + file).permissions();
    // Compared for equality, so a permission for group or others fails the test as surely as a
    // missing one for the owner.
    EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(static_cast<uint8_t>(photo->body[1]), 0xD8);
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(photo->body.data()),
                                      static_cast<int>(photo->body.size()), &w, &h, &n));
    // The same size as uploaded: encoding it again must not scale or turn the picture.
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 400);

    const std::string address =
        "http://127.0.0.1:" + std::to_string(FServer->WebPort()) + "/photos/" + file;
    // The logged-on user's record follows at once...
    TProfileRecord profile;
    // The upload is answered over HTTP while the profile is read over the game connection, so the
    // first whois is not relied on to show the new address. The loop asks up to 50 times and stops
    // at the first match; the check after it reports the case where none came.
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
    // A fresh connection logs on again, so the address has to come from what the server kept and
    // not from anything the old client remembers.
    EXPECT_EQ(Connect()->Logon("alice", "secret1", kLogonMember).PhotoAddress, address);
}

TEST_F(WebTest, UploadRefusals) {
    const std::string photos = FData.Path() + "/photos";
    // Each row pairs a form with the status and a piece of the text it must bring. A wrong
    // password and an unknown name share one text, so the answer does not tell which names exist.
    // The size rows separate two limits: 9000 by 1 is few pixels but too long a side; 8192 by 8192
    // has permitted sides but 67108864 pixels; 2049 by 2048 is 4196352 pixels, just 2048 over the
    // limit.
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
        {"alice", "secret1", HugeBlackPng(8192, 8192), 400,
         "The photo is 8192 by 8192 pixels; at most 4194304 pixels in all"},
        {"alice", "secret1", HugeBlackPng(2049, 2048), 400, "at most 4194304 pixels in all"},
        {"alice", "secret1", "", 400, "empty"},
    };
    for (const auto& c : cases) {
        const auto res = Upload(c.Name, c.Password, c.Photo);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.Status) << c.Text;
        EXPECT_NE(res->body.find(c.Text), std::string::npos) << res->body;
    }
    // Looked at once after all the refusals, so a file left by any one of them fails here. The
    // folder itself must exist, since is_empty throws for a missing path.
    EXPECT_TRUE(fs::is_empty(photos)) << "nothing was stored";

    // Two malformed requests: a form without password and photo, then a body that is no form at
    // all. Both must end in a 400 and not in a lookup with absent fields.
    httplib::MultipartFormDataItems partial = {{"username", "alice", "", ""}};
    const auto missing = Http->Post("/kep/uploadphoto.php", partial);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 400);
    const auto plain = Http->Post("/kep/uploadphoto.php", "x", "text/plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 400);
}

// The accepting side of the pixel limit: 2048 by 2048 is exactly 4194304 pixels, and one more
// column, as in UploadRefusals, is refused.
TEST_F(WebTest, APhotoWithinThePixelBudgetIsTaken) {
    const std::string photo = HugeBlackPng(2048, 2048);
    // Guards the test's own premise. The rows unpack to 257 * 2048 = 526336 bytes, yet the file
    // must stay small, so that the outcome depends on the pixel count and not on the size of the
    // upload.
    ASSERT_LT(photo.size(), 64u * 1024);
    const auto res = Upload("alice", "secret1", photo);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
}

// Takes the address first and the port second, the reverse of TPlayedHosts::Connect. Callers treat
// a negative result as a failed connection.
int ConnectFrom(const char* from, uint16_t port) { return TPlayedHosts::Connect(port, from); }

// The time limit covers the whole call, not each read, so a peer that trickles bytes cannot
// stretch it. Close, error and timeout all return what has come so far, and the caller cannot tell
// them apart.
std::string ReadAll(int fd, int timeoutMs) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd, POLLIN, 0};
        // The test for left comes first because poll takes a negative timeout as "wait without
        // end".
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return got;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return got;
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

// One GET from a chosen host, returning the raw answer with status line and headers. A failed
// connection or send gives an empty string, so callers look for expected text instead of checking
// for an error.
std::string Fetch(const char* from, uint16_t port, const std::string& path, int timeoutMs) {
    const int fd = ConnectFrom(from, port);
    if (fd < 0) return {};
    // Connection: close has the server hang up after its answer, which ends ReadAll at once; a
    // connection kept open would cost the full timeout each time.
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: zumvo\r\nConnection: close\r\n\r\n";
    std::string got;
    // MSG_NOSIGNAL turns a connection closed by the server into an error return; without it,
    // SIGPIPE could end the whole test program.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size()))
        got = ReadAll(fd, timeoutMs);
    TPlayedHosts::Close(fd);
    return got;
}

// Checks ranges over HTTP against the bytes of the same file read from disk, where the ByteRanges
// test below checks the planning alone.
TEST_F(WebTest, RangesAreAnsweredInAFewPartsOrWhole) {
    const std::string name = "scene07-balloons.jpg";
    std::ifstream in(fs::path(FData.Path()) / "pictures" / name, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the fixed offsets used below within the file and makes it clearly larger than the
    // multipart answer at the end.
    ASSERT_GT(file.size(), 1000u);
    const std::string size = std::to_string(file.size());
    // Within cpp-httplib's 8 KiB header line.
    std::string many = "bytes=0-0";
    for (int i = 1; i < 600; ++i) many += "," + std::to_string(i * 2) + "-" + std::to_string(i * 2);
    std::string overlapping = "bytes=-1";
    for (int i = 1; i < 2000; ++i) overlapping += ",-1";
    // many names 600 single bytes at the even offsets 0 to 1198, so nothing overlaps and the
    // number of ranges alone makes the answer whole. overlapping asks for the last byte 2000
    // times. An end past the file is cut back to it, still as a 206, while a start at the file's
    // size is a 416.
    const struct {
        std::string Range;
        int Status;
        std::string Body;  // exactly, when not empty
        const char* ContentRange;  // when not empty
    } cases[] = {
        {"bytes=0-9", 206, file.substr(0, 10), "bytes 0-9/"},
        {"bytes=-5", 206, file.substr(file.size() - 5), ""},
        {"bytes=10-", 206, file.substr(10), ""},
        {"bytes=0-9999999", 206, file, ""},
        {many, 200, file, ""},
        {overlapping, 200, file, ""},
        {"bytes=0-99,50-149", 200, file, ""},
        {"bytes=" + size + "-", 416, "", "bytes */"},
    };
    for (const auto& c : cases) {
        const auto res = Http->Get("/pictures/" + name, {{"Range", c.Range}});
        ASSERT_TRUE(res) << c.Range.substr(0, 40);
        EXPECT_EQ(res->status, c.Status) << c.Range.substr(0, 40);
        if (!c.Body.empty()) {
            // Compared inside EXPECT_TRUE so that a mismatch prints the range and the length
            // rather than two binary pictures.
            EXPECT_TRUE(res->body == c.Body) << c.Range.substr(0, 40) << ": " << res->body.size();
        }
        if (*c.ContentRange) {
            // rfind with position 0 asks whether the header starts with the text; the total size
            // after the slash is left open.
            EXPECT_EQ(res->get_header_value("Content-Range").rfind(c.ContentRange, 0), 0u)
                << res->get_header_value("Content-Range");
        }
    }
    // A few parts that do not overlap come as parts, each with its own range.
    const auto parts = Http->Get("/pictures/" + name, {{"Range", "bytes=0-3,100-103,-4"}});
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->status, 206);
    // The boundary is the server's own choice, so the header is compared only up to it.
    EXPECT_EQ(parts->get_header_value("Content-Type").rfind("multipart/byteranges; boundary=", 0),
              0u);
    // Checks a part's range line, the blank line and its first data byte as one run of text, so
    // the bytes must belong to that very range.
    EXPECT_NE(parts->body.find("Content-Range: bytes 0-3/" + size + "\r\n\r\n" + file.substr(0, 4)),
              std::string::npos);
    EXPECT_NE(
        parts->body.find("Content-Range: bytes 100-103/" + size + "\r\n\r\n" + file.substr(100, 4)),
        std::string::npos);
    // Three parts of four bytes plus their headers stay below 1000 bytes, while the file is larger
    // than that: the parts were sent instead of the file, not along with it.
    EXPECT_LT(parts->body.size(), 1000u);
}

TEST(ByteRanges, AFewRangesWithinTheFileOrTheWholeFile) {
    using server::TRangeAnswer;
    // Planned for a file of 100 bytes, offsets 0 to 99. "5-" gives first 5, length 95; "-1000" is
    // cut to the whole 100; "90-1000" to the last 10. Five ranges are still answered in parts, six
    // are not. 0-10 and 10-20 share byte 10, and "-5" and "95-" name the same bytes, so both pairs
    // get the whole file. A range past the end is dropped if another can be met, as in "100-,0-0".
    // Text that does not parse, or a number beyond 64 bits, also means the whole file.
    const struct {
        const char* Header;
        TRangeAnswer Answer;
        std::vector<std::pair<uint64_t, uint64_t>> Ranges;  // first, length
    } cases[] = {
        {"", TRangeAnswer::Whole, {}},
        {"bytes=0-9", TRangeAnswer::Partial, {{0, 10}}},
        {"Bytes = 5-", TRangeAnswer::Partial, {{5, 95}}},
        {"bytes=-10", TRangeAnswer::Partial, {{90, 10}}},
        {"bytes=-1000", TRangeAnswer::Partial, {{0, 100}}},
        {"bytes=90-1000", TRangeAnswer::Partial, {{90, 10}}},
        {"bytes=0-1, 10-11 ,, 20-21", TRangeAnswer::Partial, {{0, 2}, {10, 2}, {20, 2}}},
        {"bytes=0-0,2-2,4-4,6-6,8-8",
         TRangeAnswer::Partial,
         {{0, 1}, {2, 1}, {4, 1}, {6, 1}, {8, 1}}},
        {"bytes=0-0,2-2,4-4,6-6,8-8,10-10", TRangeAnswer::Whole, {}},
        {"bytes=0-10,10-20", TRangeAnswer::Whole, {}},
        {"bytes=-5,95-", TRangeAnswer::Whole, {}},
        {"bytes=100-,200-300", TRangeAnswer::Unsatisfiable, {}},
        {"bytes=-0", TRangeAnswer::Unsatisfiable, {}},
        {"bytes=100-,0-0", TRangeAnswer::Partial, {{0, 1}}},
        {"bytes=9-3", TRangeAnswer::Whole, {}},
        {"bytes=a-b", TRangeAnswer::Whole, {}},
        {"bytes=+1-2", TRangeAnswer::Whole, {}},
        {"bytes=99999999999999999999-", TRangeAnswer::Whole, {}},
        {"pages=1-2", TRangeAnswer::Whole, {}},
        {"bytes=", TRangeAnswer::Whole, {}},
        {"bytes=,,", TRangeAnswer::Whole, {}},
    };
    for (const auto& c : cases) {
        const server::TRangePlan plan = server::PlanByteRanges(c.Header, 100);
        EXPECT_EQ(plan.Answer, c.Answer) << c.Header;
        // The list of ranges has a meaning only for a partial answer, so it is not compared for
        // the other two.
        if (plan.Answer != TRangeAnswer::Partial) continue;
        std::vector<std::pair<uint64_t, uint64_t>> got;
        for (const server::TByteRange& r : plan.Ranges) got.emplace_back(r.First, r.Length);
        EXPECT_EQ(got, c.Ranges) << c.Header;
    }
    // An empty file has no byte 0, so even the widest open range cannot be met.
    EXPECT_EQ(server::PlanByteRanges("bytes=0-", 0).Answer, TRangeAnswer::Unsatisfiable);
}

// A raw connection to the web side from a loopback address of our choice.
// A connection to 127.0.0.1:port that the service sees coming from the host from.
int ConnectFrom(const char* from, uint16_t port);
// Everything the server sends until it closes, or what came within the time.
std::string ReadAll(int fd, int timeoutMs);

// Sends a head of more than a megabyte and checks that it does not get the server list for it.
// Whether the server answers with a refusal or simply hangs up is left open.
TEST_F(WebTest, AnEndlessHeadIsCutOff) {
    const int fd = ConnectFrom(TTestClient::kThisHost, FServer->WebPort());
    ASSERT_GE(fd, 0);
    std::string head = "GET /hostsa.txt HTTP/1.1\r\nHost: zumvo\r\n";
    while (head.size() < 1024 * 1024) head += "X-Padding: " + std::string(200, 'a') + "\r\n";
    head += "Connection: close\r\n\r\n";
    // The server stops reading long before the end: what it does not read stays unsent.
    std::size_t sent = 0;
    // Ends when the head is sent, when sending fails, or after 50 waits of 100 ms in which the
    // socket took nothing. The waits are added up and not reset by progress, so stalling costs
    // five seconds at most.
    for (int stalls = 0; sent < head.size() && stalls < 50;) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 100) <= 0) {
            ++stalls;
            continue;
        }
        const ssize_t n =
            send(fd, head.data() + sent, head.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string got;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The five seconds apply to each wait for more data. A reset connection makes read fail
        // and ends the loop with whatever was received, perhaps nothing.
        if (poll(&p, 1, 5000) <= 0) break;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    // client_ver stands in the body of the server list, so its absence means that the request was
    // not served.
    EXPECT_EQ(got.find("client_ver"), std::string::npos)
        << "a megabyte of headers was read and answered";
}

TEST_F(WebTest, BodiesWithoutALengthOrCompressedAreRefusedBeforeReading) {
    // The second row repeats the first with other letter case and extra spaces, which must not
    // change the outcome. The third announces 40 bytes that are never sent. The last is the
    // counterpart: identity is no compression, so that request gets past these two checks and
    // meets a different refusal.
    const struct {
        const char* Headers;
        const char* Status;
    } cases[] = {
        {"Transfer-Encoding: chunked\r\n", "HTTP/1.1 411"},
        {"transfer-encoding:  Chunked \r\n", "HTTP/1.1 411"},
        {"Content-Encoding: gzip\r\nContent-Length: 40\r\n", "HTTP/1.1 415"},
        {"Content-Encoding: identity\r\nContent-Length: 0\r\n", "HTTP/1.1 403"},
    };
    for (const auto& c : cases) {
        const int fd = ConnectFrom(TTestClient::kThisHost, FServer->WebPort());
        ASSERT_GE(fd, 0);
        // Each row's headers end in CRLF, so they fit in the middle, and the blank line at the end
        // completes the head. The server has all it needs to decide.
        const std::string head =
            std::string("POST /register HTTP/1.1\r\nHost: zumvo\r\n") + c.Headers +
            "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n\r\n";
        ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(head.size()));
        // No body follows: the answer must not wait for one.
        const std::string got = ReadAll(fd, 10000);
        close(fd);
        EXPECT_EQ(got.rfind(c.Status, 0), 0u) << c.Headers << got.substr(0, 100);
    }
}

class WebGuardTest : public TServerTest {
protected:
    // The limits are set in the constructor and the server is started by each test, so a test can
    // still change them before StartServer.
    WebGuardTest() {
        FOptions.Web.Threads = 8;
        FOptions.Web.MaxPerAddress = 4;
        FOptions.Web.RequestDeadlineMs = 600;
    }
};

// Twenty connections from one host against a cap of four: sixteen are to be refused at once and
// four to last until their deadline of 600 ms. Meanwhile another host must get the server list.
TEST_F(WebGuardTest, SlowClientsDoNotStallTheServerListForAnother) {
    StartServer();
    const uint16_t port = FServer->WebPort();
    // Twenty connections that send a header a byte at a time, for ever.
    std::vector<int> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(ConnectFrom(TTestClient::kThisHost, port));
        ASSERT_GE(slow.back(), 0);
    }
    // stop and open are the state the two threads change and share. The slow vector is complete
    // before the thread starts and is only read until the join; gone belongs to the thread alone.
    std::atomic<bool> stop{false};
    std::atomic<int> open{20};
    // From here to the join the test uses EXPECT and not ASSERT: a failed ASSERT would return with
    // the thread still joinable, and destroying it then ends the program.
    std::thread drip([&] {
        const std::string request = "GET /hostsa.txt HTTP/1.1\r\nX-Long: ";
        std::vector<bool> gone(slow.size(), false);
        // Each round sends one byte on every connection still open. Once the request text is used
        // up, the letter a lengthens the X-Long header, so the blank line that would finish the
        // head never comes.
        for (std::size_t sent = 0; !stop && open > 0; ++sent) {
            for (std::size_t i = 0; i < slow.size(); ++i) {
                if (gone[i]) continue;
                // The server writes to a slow client only to refuse it or when it closes.
                pollfd p{slow[i], POLLIN, 0};
                const char byte = sent < request.size() ? request[sent] : 'a';
                // Readable means that the server wrote something or closed; either way this
                // connection has been turned away and is counted out once.
                if (poll(&p, 1, 0) > 0 || send(slow[i], &byte, 1, MSG_NOSIGNAL) != 1) {
                    gone[i] = true;
                    --open;
                }
            }
            // At 150 ms a round, a connection delivers a byte several times within its 600 ms. A
            // limit on silence between bytes would never strike, so it takes a deadline for the
            // whole request to end it.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
    });
    // In their places once the server, taking connections in order, has refused those over
    // the address's cap: the first ones hold head slots (or have met their deadline).
    for (int i = 0; i < 200 && open > 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string list = Fetch(kOtherHost, port, "/hostsa.txt", 3000);
    EXPECT_NE(list.find("client_ver=1.5"), std::string::npos) << list;
    // Over the cap at once, the rest at their deadline: nobody drips for long.
    for (int i = 0; i < 100 && open > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(open.load(), 0) << "slow connections were kept past their deadline";
    // The thread has to be joined before the sockets are closed, because it polls and writes to
    // the same descriptors.
    stop = true;
    drip.join();
    for (const int fd : slow) close(fd);
    // The host that was over its cap is served again, which shows that its ended connections gave
    // their places back.
    EXPECT_NE(Fetch(TTestClient::kThisHost, port, "/hostsa.txt", 3000).find("client_ver=1.5"),
              std::string::npos);
}

class WebHeadDeadlineTest : public TServerTest {
protected:
    // The two deadlines lie far apart, 300 ms and two minutes, so the time of the close shows
    // which of them caused it.
    WebHeadDeadlineTest() {
        FOptions.Web.RequestDeadlineMs = 120000;
        FOptions.Web.HeadDeadlineMs = 300;
    }
};

TEST_F(WebHeadDeadlineTest, AHalfSentHeadIsClosedAtItsOwnDeadline) {
    StartServer();
    const int fd = ConnectFrom(TTestClient::kThisHost, FServer->WebPort());
    ASSERT_GE(fd, 0);
    // Ends after a complete header line but without the blank line, so the head remains
    // unfinished.
    const std::string half = "GET /hostsa.txt HTTP/1.1\r\nHost: zumvo\r\n";
    ASSERT_EQ(send(fd, half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));
    // Closed well before the whole request's deadline of two minutes.
    bool closed = false;
    // Waits for at most 60 polls of one second, half the request deadline, so that deadline cannot
    // make the test pass.
    for (int i = 0; i < 60 && !closed; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) > 0) {
            char buffer[512];
            // Text sent before the close makes read return a positive count and the loop goes on;
            // only end of stream or an error counts as closed.
            closed = read(fd, buffer, sizeof buffer) <= 0;
        }
    }
    EXPECT_TRUE(closed) << "a head sent by halves kept its connection for a minute";
    close(fd);
}

// Many hosts each with as many half-sent requests as it may have, for far longer than
// the test runs: the threads are never theirs, so others are answered meanwhile.
class WebCrowdTest : public TServerTest {
protected:
    // Forty hosts with four connections each stay within the cap per address but make 160
    // together, over the 100 that may wait. The five-minute deadlines keep timeouts from clearing
    // them away.
    WebCrowdTest() {
        FOptions.Web.Threads = 8;
        FOptions.Web.MaxPerAddress = 4;
        FOptions.Web.MaxWaiting = 100;
        FOptions.Web.HeadDeadlineMs = 300000;
        FOptions.Web.RequestDeadlineMs = 300000;
    }
};

TEST_F(WebCrowdTest, HalfSentRequestsFromManyHostsHoldNoThread) {
    StartServer();
    const uint16_t port = FServer->WebPort();
    // Breaks off inside a header value, so the server cannot take the head for complete.
    const std::string half = "GET / HTTP/1.1\r\nHost: zumvo\r\nX-Slow: ";
    std::vector<int> slow;
    std::vector<std::string> hosts;
    for (int host = 0; host < 40; ++host) hosts.push_back("192.0.2." + std::to_string(host + 1));
    for (const std::string& host : hosts)
        for (int i = 0; i < 4; ++i) {
            const int fd = ConnectFrom(host.c_str(), port);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(send(fd, half.data(), half.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(half.size()));
            slow.push_back(fd);
        }
    // The server list and a page for yet another host, long before any slow head's deadline.
    const std::string list = Fetch(kOtherHost, port, "/hostsa.txt", 20000);
    EXPECT_NE(list.find("client_ver=1.5"), std::string::npos) << list;
    const std::string home = Fetch(kOtherHost, port, "/", 20000);
    // Checked at the start of the raw answer, because Fetch returns the status line as well.
    EXPECT_EQ(home.rfind("HTTP/1.1 200", 0), 0u) << home.substr(0, 200);
    // Past the cap over all addresses the oldest heads were dropped (told why, unless the
    // close overtook the text).
    int dropped = 0, told = 0;
    for (const int fd : slow) {
        pollfd p{fd, POLLIN, 0};
        // A timeout of zero looks at the present state without waiting: connections the server
        // still holds have nothing to read and are skipped.
        if (poll(&p, 1, 0) <= 0) continue;
        ++dropped;
        char buffer[1024];
        // A closed or reset connection without text gives zero or less; it counts as dropped but
        // not as told.
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0 &&
            std::string(buffer, static_cast<std::size_t>(n))
                    .find("The server is busy; try again in a moment") != std::string::npos)
            ++told;
    }
    // With 100 of the 160 allowed to wait, 60 have to go; the bound of 58 leaves room for two.
    EXPECT_GE(dropped, 160 - 100 - 2);
    EXPECT_GT(told, 0);
    for (const int fd : slow) TPlayedHosts::Close(fd);
}

TEST_F(WebGuardTest, AConnectionOverTheCapIsToldWhy) {
    // Held far longer than the test runs, so none gives its slot back early.
    FOptions.Web.RequestDeadlineMs = 120000;
    // Replaces the 600 ms of the fixture, and has to stand before StartServer like the other
    // options.
    FOptions.Web.HeadDeadlineMs = 120000;
    StartServer();
    const uint16_t port = FServer->WebPort();
    std::vector<int> held;
    // These four send nothing at all: an open connection takes up a place even before its first
    // byte.
    for (int i = 0; i < 4; ++i) held.push_back(ConnectFrom(TTestClient::kThisHost, port));
    // The server takes connections in the order they came, so the extra one finds the four held.
    const int extra = ConnectFrom(TTestClient::kThisHost, port);
    const std::string answer = ReadAll(extra, 3000);  // sent unasked, before any request
    EXPECT_EQ(answer.rfind("HTTP/1.1 503", 0), 0u) << answer;
    EXPECT_NE(answer.find("Too many requests from your address at once; try again in a moment"),
              std::string::npos);
    // The four held connections are closed only after the extra one has its answer, since an
    // earlier close could free a place for it.
    close(extra);
    for (const int fd : held) close(fd);
}

}  // namespace
}  // namespace kep::test
