/*
 * Fills a writer with entries, saves it, and checks the result both byte for byte against a pack
 * built by the test helpers and by reading it back with TZPackage. Further tests cover refused
 * names and keys, files added from disk, and failed saves. Entries stay in the writer after Save,
 * so one writer can save repeatedly, and the file key it reports is that of the latest save.
 */
#include "storage/uZPackageWriter.h"

#include "storage/uZPackage.h"

#include "PackBytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kep {
namespace {

using test::Bytes;
using test::TBytes;
using test::TRawEntry;
using test::TRawPack;

class ZPackageWriter : public test::TTempDir {
protected:
    // Reads the key from header bytes 8 to 15, lowest byte first. The loop starts at byte 15 and
    // shifts each earlier one in below, so B3 followed by seven FF gives -77.
    static int64_t HeaderFileKey(const TBytes& pack) {
        uint64_t key = 0;
        for (int i = 7; i >= 0; --i) key = (key << 8) | pack.at(8 + static_cast<std::size_t>(i));
        return static_cast<int64_t>(key);
    }
};

TEST_F(ZPackageWriter, WritesExactlyTheBytesOfTheFormat) {
    const TBytes logo(700, 'L'), jingle = Bytes("tra la la la la");
    for (const bool encipher : {false, true}) {
        TZPackageWriter writer;
        writer.SetEnciphered(encipher);
        if (encipher) {
            writer.SetProgramKey(kSkinKey);
            writer.SetFileKey(-1234567);
        }
        writer.Add("logo.bmp", logo);
        writer.Add("Jingle.mp3", jingle);
        const std::string path = PathOf("w.dat");
        writer.Save(path);

        TRawPack raw;
        raw.Enciphered = encipher ? 1 : 0;
        raw.FileKey = encipher ? -1234567 : 0;
        // Set for the plain pack too, where the equal bytes show that the key plays no part.
        raw.ProgramKey = kSkinKey;
        raw.Entries.push_back({"logo.bmp", test::ZlibStream(logo)});
        raw.Entries.push_back({"Jingle.mp3", test::ZlibStream(jingle)});
        // Equality covers the compressed data as well, so it holds just as long as the writer and
        // the helper deflate with the same settings.
        EXPECT_EQ(Get(path), raw.Build()) << "enciphered " << encipher;
        EXPECT_EQ(writer.SavedFileKey(), raw.FileKey);
    }
}

TEST_F(ZPackageWriter, WhatItWritesReadsBackInBothModes) {
    // The third name fills all 32 characters. In the fourth, two letters take several bytes in
    // UTF-8 but one each in the pack, and must come back as UTF-8.
    std::vector<std::pair<std::string, TBytes>> files = {
        {"panel_top_left.bmp", TBytes(10'000, 0x42)},
        {"empty.wav", {}},
        {"abcdefghijklmnopqrstuvwxyz012345", Bytes("thirty-two characters")},
        {"M\xC3\xBCller \xE2\x82\xAC.mp3", Bytes("Windows-1252 has both")},
    };
    TBytes noise(70'000);
    uint32_t x = 1;
    // A fixed seed gives the same bytes in each run; the first is 0x41, the top byte of
    // 0x41C67EA6. Such data hardly shrinks, and 70,000 bytes are more than the 65,535 that one
    // stored deflate block can hold.
    for (auto& b : noise) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
    files.push_back({"noise.ogg", noise});

    for (const bool encipher : {false, true}) {
        TZPackageWriter writer;
        writer.SetEnciphered(encipher);
        writer.SetProgramKey(-99);
        for (const auto& [name, content] : files) writer.Add(name, content);
        EXPECT_EQ(writer.Count(), files.size());
        const std::string path = PathOf("round.dat");
        writer.Save(path);
        for (const bool onDemand : {true, false}) {
            TZPackage pack;
            pack.SetKey(-99);
            pack.Open(path, onDemand);
            EXPECT_EQ(pack.Enciphered(), encipher);
            ASSERT_EQ(pack.EntryCount(), files.size());
            for (std::size_t i = 0; i < files.size(); ++i) {
                EXPECT_EQ(pack.EntryName(i), files[i].first);
                EXPECT_EQ(pack.Entries()[i].Reserved, 0u);
                TMemoryStream stream;
                ASSERT_TRUE(pack.Extract(files[i].first, stream));
                EXPECT_EQ(TBytes(stream.Bytes().begin(), stream.Bytes().end()), files[i].second);
            }
        }
    }
}

TEST_F(ZPackageWriter, RefusesNamesThePackCannotHoldOrFind) {
    // Names are compared as the reader looks them up, without case or outer blanks, so LOGO.bmp
    // clashes with logo.bmp. Input is taken as UTF-8: a lone 0xFF is refused although Windows-1252
    // has a character at that code.
    const struct {
        const char* Name;
        const char* Why;
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxyz0123456", "33 characters, more than 32"},
        {"", "empty"},
        {" \t ", "empty"},
        {"music/track.mp3", "holds a folder"},
        {"music\\track.mp3", "holds a folder"},
        {"snow\xE2\x98\x83.mp3", "holds a character that Windows-1252 lacks"},
        {"bad\xFF.mp3", "holds a character that Windows-1252 lacks"},
        {"LOGO.bmp", "is already in the pack as \"logo.bmp\""},
        {" logo.bmp", "is already in the pack"},
    };
    TZPackageWriter writer;
    writer.Add("logo.bmp", Bytes("x"));
    for (const auto& c : cases) {
        try {
            writer.Add(c.Name, Bytes("y"));
            ADD_FAILURE() << "accepted \"" << c.Name << '"';
        } catch (const EZPackageWriterError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Why), std::string::npos) << e.what();
        }
    }
    // A refused name must leave the writer as it was, holding just the first entry.
    EXPECT_EQ(writer.Count(), 1u);
}

TEST_F(ZPackageWriter, NeverWritesAFileKeyOfMinusOne) {
    TZPackageWriter writer;
    EXPECT_THROW(writer.SetFileKey(-1), EZPackageWriterError);
    writer.SetEnciphered(true);
    writer.Add("a.txt", Bytes("a"));
    writer.Save(PathOf("1.dat"));
    // No file key was set, so Save has to choose one, and must do so anew for the second file
    // although the writer is unchanged.
    const int64_t first = HeaderFileKey(Get(PathOf("1.dat")));
    writer.Save(PathOf("2.dat"));
    const int64_t second = HeaderFileKey(Get(PathOf("2.dat")));
    EXPECT_NE(first, -1);
    EXPECT_NE(second, -1);
    EXPECT_NE(first, second);  // drawn afresh for each pack
    EXPECT_EQ(second, writer.SavedFileKey());
}

TEST_F(ZPackageWriter, AddFileNamesTheEntryAfterTheFile) {
    std::filesystem::create_directory(FDir / "sub");
    const std::string file = Put("sub/Intro_Voice.mp3", Bytes("hello"));
    TZPackageWriter writer;
    writer.AddFile(file);
    EXPECT_THROW(writer.AddFile(PathOf("sub/missing.mp3")), EFileStreamError);
    // Larger than readers extract: refused before the file is read.
    const std::string big = PathOf("big.wav");
    Put("big.wav", {});
    // Sets the size to one byte past the limit without the test having to write that much data.
    // The file must exist first, hence the empty Put.
    std::filesystem::resize_file(big, TZPackage::kDefaultMaxExtractSize + 1);
    EXPECT_THROW(writer.AddFile(big), EZPackageWriterError);
    writer.Save(PathOf("sfx.dat"));

    TZPackage pack;
    pack.Open(PathOf("sfx.dat"), false);
    // The two failed calls to AddFile must not have left an entry behind.
    ASSERT_EQ(pack.EntryCount(), 1u);
    EXPECT_EQ(pack.EntryName(0), "Intro_Voice.mp3");
    TMemoryStream stream;
    EXPECT_TRUE(pack.Extract("intro_voice.mp3", stream));
    EXPECT_EQ(TBytes(stream.Bytes().begin(), stream.Bytes().end()), Bytes("hello"));
}

TEST_F(ZPackageWriter, AFailedSaveLeavesNoFileBehind) {
    TZPackageWriter writer;
    writer.Add("a.txt", Bytes("a"));
    const std::string target = PathOf("missing/folder/a.dat");
    EXPECT_THROW(writer.Save(target), EFileStreamError);
    // Checks the whole folder, so a leftover temporary file or a newly made parent folder would be
    // noticed too.
    EXPECT_TRUE(std::filesystem::is_empty(FDir));

    // Saving over an existing pack replaces it whole.
    const std::string path = Put("old.dat", Bytes("old bytes"));
    // The same writer is used again, which shows that a failed save does not lose its entries.
    writer.Save(path);
    TZPackage pack;
    pack.Open(path, true);
    EXPECT_EQ(pack.EntryCount(), 1u);
    // Counts what is in the folder: the pack must be alone, with no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace kep
