// zumvo-fuzz-seeds: writes the seed corpora of the fuzz targets, FOLDER/<target>/*, from
// what the project itself makes: commands and records as the client and the service encode
// them, the default kep.ini and a saved one, packs from the pack writer and pictures from
// the test encoders. Each input is laid out as its target reads it (the leading choice
// byte, the chunking). Run it after a format changes: make fuzz-seeds.
#include "PictureSamples.h"
#include "platform/uImages.h"
#include "protocol/uKepCommand.h"
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "storage/uUserProfile.h"
#include "storage/uZPackageWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The output folder. main sets it before the first writer runs, as Write and the scratch paths are
// built on it.
fs::path gRoot;

// Replaces a seed of the same name, but leaves files under other names in the target's folder.
void Write(const std::string& target, const std::string& name, const TBytes& bytes) {
    fs::create_directories(gRoot / target);
    std::ofstream(gRoot / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Puts a target's choice byte in front of its input.
TBytes Prefixed(uint8_t first, const TBytes& rest) {
    TBytes out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Encodes one command through the project's own classes. The stamp is a constant, not the clock,
// so that a rerun gives the same bytes.
TBytes Wire(uint8_t code, const TBytes& payload, int32_t roomId = 0, int32_t userId = 0) {
    kep::TKepCommandHeader h;
    h.Code = code;
    h.RoomId = roomId;
    h.UserId = userId;
    h.Stamp = 46000.5;
    // The length field has 16 bits, so a payload must not exceed 65535 bytes.
    h.PayloadLength = static_cast<uint16_t>(payload.size());
    kep::TKepCommand c;
    c.SetHeader(h, false);
    if (!payload.empty()) c.SetPayload(payload);
    const auto bytes = c.ToBytes();
    return TBytes(bytes.begin(), bytes.end());
}

// Runs the parts together with nothing between them, as commands follow one another in a stream.
TBytes Joined(const std::vector<TBytes>& parts) {
    TBytes out;
    for (const TBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Chunks of `size` bytes, each behind the control byte the target reads.
TBytes Chunked(const TBytes& stream, std::size_t size, uint8_t control) {
    // Size must not be 0, or the loop would never advance. Forty bytes cut by 17 give pieces of
    // 17, 17 and 6, each after its control byte, 43 bytes in all.
    TBytes out;
    for (std::size_t at = 0; at < stream.size(); at += size) {
        out.push_back(control);
        const std::size_t n = std::min(size, stream.size() - at);
        out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                   stream.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    return out;
}

// Copies the characters only, with no terminating zero; a zero inside the string is kept, so
// binary file data passes through whole.
TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

kep::TChatMessageRecord Chat(const char* from, const char* to, const char* text) {
    kep::TChatMessageRecord r;
    r.Sender = from;
    r.Recipient = to;
    r.Text = text;
    return r;
}

// Cuts one stream of three commands in three ways, so that the reader meets the same data with
// different breaks. The control byte is the chunk size less one: 255 for 256, 0 for 1, 16 for 17.
void CommandStreams() {
    kep::TServerTextRecord hello{"Welcome to the lobby"};
    const TBytes stream =
        Joined({Wire(kep::scConfirm, {}), Wire(kep::scServerText, hello.Encode()),
                Wire(kep::scChatMessage, Chat("ann", "", "hi all").Encode(), 5, 3)});
    Write("fuzz_command_stream", "whole", Chunked(stream, 256, 255));
    Write("fuzz_command_stream", "bytewise", Chunked(stream, 1, 0));
    Write("fuzz_command_stream", "split-header", Chunked(stream, 17, 16));
}

void Records() {
    kep::TLogonRequest logon{kep::kLogonMember, "bob", "secret"};
    kep::TLogonReplyRecord reply;
    reply.UserId = 7;
    reply.UserName = "bob";
    reply.FullName = "Bob Fullname";
    reply.RankName = "Newbie";
    reply.StaffMessage = "Welcome";
    kep::TRoomInfoRecord room;
    room.RoomId = 5;
    room.Name = "Cats";
    room.Description = "Pictures of cats";
    room.MaxUsers = 12;
    kep::TRoomsList rooms;
    // The list gets one room, the same one that is encoded alone as choice 3, so the entry path of
    // the list is covered too.
    kep::TRoomsList::TEntry entry;
    entry.Info = room;
    rooms.Rooms.push_back(entry);
    kep::TRoomStateRecord state;
    state.GameState = 2;
    state.PictureAddress = "http://127.0.0.1:7081/pictures/cat.png";
    // The order of the target's decoders.
    const std::vector<std::pair<uint8_t, TBytes>> samples = {
        {0, logon.Encode()},
        {1, reply.Encode()},
        {2, kep::TUserRecord{}.Encode()},
        {3, room.Encode()},
        {4, state.Encode()},
        {5, rooms.Encode()},
        {6, kep::TUsersList{}.Encode()},
        {7, kep::TCaptionRecord{}.Encode()},
        {8, kep::TCaptionsList{}.Encode()},
        {9, kep::TRoundResultRecord{}.Encode()},
        {10, kep::TProfileSubmission{}.Encode()},
        {11, kep::TProfileRecord{}.Encode()},
        {12, kep::TServerTextRecord{"The server restarts in 5 minutes"}.Encode()},
        {13, Chat("ann", "bob", "psst").Encode()},
        {14, kep::TNameRequest{}.Encode()},
        {15, kep::TServerControlRecord{}.Encode()},
        {16, kep::TWhereIsReply{}.Encode()},
        {17, kep::TUserIpReply{}.Encode()},
    };
    // The number is both the leading byte and the end of the file name. If the target's decoders
    // are reordered, the list above has to follow, or samples reach the wrong decoder.
    for (const auto& [choice, payload] : samples)
        Write("fuzz_records", "record-" + std::to_string(choice), Prefixed(choice, payload));
}

// Here the commands follow the choice byte directly, without the chunking of the stream seeds: 0
// with the lobby commands, 1 with those for room 5.
void Dispatch() {
    kep::TRoomStateRecord state;
    state.GameState = 2;
    state.PictureAddress = "http://127.0.0.1:7081/pictures/cat.png";
    const TBytes lobby = Joined({Wire(kep::scServerText, kep::TServerTextRecord{"hello"}.Encode()),
                                 Wire(kep::scChatMessage, Chat("ann", "", "hi").Encode(), 0, 3)});
    const TBytes room =
        Joined({Wire(kep::scRoomState, state.Encode(), 5),
                Wire(kep::scChatMessage, Chat("ann", "", "nice picture").Encode(), 5, 3),
                Wire(kep::scUserLeft, {}, 5, 3)});
    Write("fuzz_dispatch", "lobby", Prefixed(0, lobby));
    Write("fuzz_dispatch", "room", Prefixed(1, room));
}

void ServerConnection() {
    kep::TLogonRequest guest{kep::kLogonGuest, "visitor", ""};
    // Shared by all three seeds. Only the first puts a logon before it; the other two start with
    // the talk and rely on their leading byte, 5 or 2.
    const TBytes talk = Joined({Wire(kep::csRequestRooms, {}, -1), Wire(kep::csJoinRoom, {}, 1),
                                Wire(kep::csChatMessage, Chat("", "", "hello room").Encode(), 1)});
    Write("fuzz_server_connection", "logon-then-talk",
          Prefixed(0, Chunked(Joined({Wire(kep::csLogon, guest.Encode(), -1), talk}), 64, 63)));
    // 63 | 0x40 is 127: the same size bits as for the 64-byte chunks above, with one more bit set
    // in each control byte.
    Write("fuzz_server_connection", "guest-in-room", Prefixed(5, Chunked(talk, 64, 63 | 0x40)));
    Write("fuzz_server_connection", "admin", Prefixed(2, Chunked(talk, 16, 15)));
}

void Profiles() {
    // A scratch folder beside the targets' folders, removed below. The closing slash is needed
    // because the file name is simply appended when the file is read back.
    const std::string folder = (gRoot / ".profile").string() + "/";
    fs::create_directories(folder);
    kep::TUserProfile p(folder);
    p.UserName = "ann";
    p.LoginNames = {"ann", "bob"};
    p.ServerNames = {"Local"};
    p.ServerAddresses = {"127.0.0.1"};
    p.Playlist = {"intro.mp3", "theme.mp3"};
    p.Skin = "Blue";
    p.Save(kep::kSettingsFileName, false);  // no password: no key file needed
    // The saved seed is what Save really wrote, read in binary mode so that the line ends stay as
    // they are in the file.
    std::ifstream in(folder + kep::kSettingsFileName, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove_all(folder);
    Write("fuzz_userprofile", "default", Text(kep::TUserProfile::DefaultFileText()));
    Write("fuzz_userprofile", "saved", Text(saved));
    // A section like the one in the colour files that zumvo-make-look writes beside its skin
    // packs, cut down to two keys.
    Write("fuzz_userprofile", "colours", Text("[COLOURS]\r\npanel=#D4D2D1\r\ncontent=#EEEDED\r\n"));
}

// Writes the same two entries plain and enciphered. A new writer for each pass keeps the first
// pack's entries out of the second.
void Packs() {
    const std::string file = (gRoot / ".pack").string();
    for (const bool enciphered : {false, true}) {
        kep::TZPackageWriter writer;
        writer.SetEnciphered(enciphered);
        // The entry's bytes are plain text in spite of its .mp3 name; the bitmap beside it is a
        // real encoded picture.
        writer.Add("bling1.mp3", Text("ding dong"));
        writer.Add("panel_top_left.bmp", kep::EncodeBmp32(kep::test::Gradient(4, 3)));
        writer.Save(file);
        std::ifstream in(file, std::ios::binary);
        const TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Write("fuzz_zpackage", enciphered ? "enciphered" : "plain", bytes);
    }
    fs::remove(file);
}

// The leading byte is the index into the extensions listed below, so both kinds of bitmap share 0.
// All but the GIF encode the same small gradient.
void Pictures() {
    const kep::TBitmap32 picture = kep::test::Gradient(6, 4);
    // The target's extensions: .bmp .png .gif .jpg
    Write("fuzz_image_decode", "bmp32", Prefixed(0, kep::EncodeBmp32(picture)));
    Write("fuzz_image_decode", "bmp24", Prefixed(0, Text(kep::test::Bmp24File(picture))));
    Write("fuzz_image_decode", "png", Prefixed(1, Text(kep::test::PngFile(picture))));
    Write("fuzz_image_decode", "gif", Prefixed(2, Text(kep::test::GifFile2x1())));
    Write("fuzz_image_decode", "jpeg", Prefixed(3, Text(kep::test::JpegFile(picture))));
}

// Web requests as browsers and the client send them, behind the two bytes that pick the
// file's size (here 17 KiB: 0x80 | 10, 17).
void WebRequests() {
    // Places the given header lines between Host and Connection. Each must bring its own line end,
    // or Connection would run on into it.
    const auto request = [](const std::string& headers) {
        const std::string text =
            "GET /pictures/scene07-balloons.jpg HTTP/1.1\r\nHost: 127.0.0.1:7081\r\n" + headers +
            "Connection: close\r\n\r\n";
        TBytes out{0x80 | 10, 17};
        out.insert(out.end(), text.begin(), text.end());
        return out;
    };
    Write("fuzz_web_request", "no-range", request(""));
    // Both ends of a range are included, so this asks for the first 1024 bytes.
    Write("fuzz_web_request", "one-range", request("Range: bytes=0-1023\r\n"));
    // In a file of 17408 bytes these are the last 500 bytes, 16908 to 17407, and everything from
    // 9000 on.
    Write("fuzz_web_request", "suffix-and-open", request("Range: bytes=-500, 9000-\r\n"));
    Write("fuzz_web_request", "parts", request("Range: bytes=0-9,100-199,1000-1099\r\n"));
    std::string many = "Range: bytes=0-0";
    // Yields 200 ranges of one byte, 0-0, 2-2, 4-4 up to 398-398. The byte left out between
    // neighbours keeps them from touching.
    for (int i = 1; i < 200; ++i) many += "," + std::to_string(i * 2) + "-" + std::to_string(i * 2);
    Write("fuzz_web_request", "many-ranges", request(many + "\r\n"));
    // Bytes 50 to 99 are asked for twice. The odd letter case also exercises name matching, since
    // HTTP header names ignore case.
    Write("fuzz_web_request", "overlapping", request("range: BYTES=0-99,50-149\r\n"));
    Write("fuzz_web_request", "chunked", request("Transfer-Encoding: chunked\r\n"));
    // Announces 20 bytes of body, but the input ends at the blank line.
    Write("fuzz_web_request", "gzip", request("Content-Encoding: gzip\r\nContent-Length: 20\r\n"));
    // Lines end in a bare line feed here, and the body "name=" is exactly the 5 bytes announced.
    // The text is built by hand because the helper above writes a GET with CRLF.
    const std::string post = "POST /register HTTP/1.1\nHost: zumvo\nContent-Length: 5\n\nname=";
    TBytes bare{4, 0};
    bare.insert(bare.end(), post.begin(), post.end());
    Write("fuzz_web_request", "bare-lf-post", bare);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zumvo-fuzz-seeds FOLDER\n");
        return 2;
    }
    try {
        // Has to come first. The writers after it do not depend on one another, as each fills its
        // own target folders and clears up its scratch files.
        gRoot = argv[1];
        CommandStreams();
        Records();
        Dispatch();
        ServerConnection();
        Profiles();
        Packs();
        Pictures();
        WebRequests();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zumvo-fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
