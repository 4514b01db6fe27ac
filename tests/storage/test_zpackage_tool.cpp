// The zumvo-pack program itself, run as a child process.
#include "storage/uZPackage.h"

#include "PackBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>

#ifndef ZUMVO_PACK_EXE
#error "ZUMVO_PACK_EXE must name the zumvo-pack program"
#endif

namespace kep {
namespace {

using test::Bytes;
using test::TBytes;

// What one run of the program left behind. Code stays -1 when the program did not exit by itself,
// for instance when a signal ended it.
struct TRun {
    int Code = -1;
    std::string Out, Err;
};

// Gives each test a temporary folder with three input files, and runs the program there through
// the shell, so that exit codes and both output streams are tested as a user would meet them.
class PackTool : public test::TTempDir {
protected:
    // Arguments are quoted here; the temporary paths hold no quotes.
    TRun Run(const std::vector<std::string>& args) {
        // The change of folder lets relative names and default output files land in the temporary
        // folder. The program's path is joined as a string literal, so the macro must expand to
        // one.
        std::string command = "cd '" + FDir.string() + "' && '" ZUMVO_PACK_EXE "'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " >'" + PathOf(".out") + "' 2>'" + PathOf(".err") + "'";
        const int status = std::system(command.c_str());
        TRun run;
        // std::system returns a wait status rather than the exit code, so the code has to be
        // unpacked, and just when the process ended normally.
        run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const TBytes out = Get(PathOf(".out")), err = Get(PathOf(".err"));
        run.Out.assign(out.begin(), out.end());
        run.Err.assign(err.begin(), err.end());
        // The captured output is removed, so that the folder holds nothing but what the test and
        // the program put there.
        std::filesystem::remove(PathOf(".out"));
        std::filesystem::remove(PathOf(".err"));
        return run;
    }

    void SetUp() override {
        // The base class comes first because FDir is used on the next line.
        TTempDir::SetUp();
        std::filesystem::create_directory(FDir / "in");
        // The list is a vector because its order is the order of the entries in the pack, which
        // the listing tests compare. It covers a long run of one byte, a short text, and an empty
        // file whose name has capitals and a blank.
        FFiles = {{"panel_top_left.bmp", TBytes(5000, 7)},
                  {"bling1.mp3", Bytes("ding dong")},
                  {"Intro Voice.MP3", {}}};
        for (const auto& [name, content] : FFiles) Put("in/" + name, content);
    }

    // Builds the arguments in the order the program takes them: command, options, pack, then the
    // input files.
    std::vector<std::string> CreateArgs(std::vector<std::string> options) {
        std::vector<std::string> args = {"create"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(PathOf("pack.dat"));
        for (const auto& [name, content] : FFiles) args.push_back(PathOf("in/" + name));
        return args;
    }

    std::vector<std::pair<std::string, TBytes>> FFiles;
};

TEST_F(PackTool, CreateListAndExtractRoundTrip) {
    const TRun create = Run(CreateArgs({}));
    ASSERT_EQ(create.Code, 0) << create.Err;
    EXPECT_EQ(create.Err, "");

    const TRun list = Run({"list", PathOf("pack.dat")});
    ASSERT_EQ(list.Code, 0) << list.Err;
    EXPECT_EQ(list.Out, "panel_top_left.bmp\nbling1.mp3\nIntro Voice.MP3\n");

    for (const auto& [name, content] : FFiles) {
        const TRun extract = Run({"extract", PathOf("pack.dat"), name, PathOf("out.bin")});
        ASSERT_EQ(extract.Code, 0) << extract.Err;
        EXPECT_EQ(Get(PathOf("out.bin")), content) << name;
    }
    // Without OUT: a file named after the entry, in the working folder; "-" is stdout.
    ASSERT_EQ(Run({"extract", PathOf("pack.dat"), " BLING1.mp3 "}).Code, 0);
    // Blanks around the asked name and its case are ignored in the search, but the output file
    // takes the name stored in the pack, not " BLING1.mp3 " as typed.
    EXPECT_EQ(Get(PathOf("bling1.mp3")), Bytes("ding dong"));
    // An entry's name with capitals and a blank is kept as it is.
    const TRun capitals = Run({"extract", PathOf("pack.dat"), "intro voice.mp3"});
    ASSERT_EQ(capitals.Code, 0) << capitals.Err;
    EXPECT_TRUE(std::filesystem::exists(PathOf("Intro Voice.MP3")));
    const TRun out = Run({"extract", PathOf("pack.dat"), "bling1.mp3", "-"});
    EXPECT_EQ(out.Code, 0);
    // An exact match, so a message or an added line end on standard output would fail here and
    // would spoil piped data.
    EXPECT_EQ(out.Out, "ding dong");

    // The pack is plain, reserved bytes zero, and the library reads it.
    const TBytes bytes = Get(PathOf("pack.dat"));
    // Byte 2 is the flag for an enciphered pack, and bytes 3 to 7 are reserved. The range from 28
    // to 35 lies in the first record, which starts at byte 20, after the header and the count.
    EXPECT_EQ(bytes.at(2), 0);
    EXPECT_EQ(TBytes(bytes.begin() + 3, bytes.begin() + 8), TBytes(5, 0));
    EXPECT_EQ(TBytes(bytes.begin() + 28, bytes.begin() + 36), TBytes(8, 0));
    TZPackage pack;
    pack.Open(PathOf("pack.dat"), false);
    EXPECT_EQ(pack.EntryCount(), 3u);
}

TEST_F(PackTool, ExtractReplacesTheOutputWholeAndNeverThePack) {
    ASSERT_EQ(Run(CreateArgs({})).Code, 0);
    const TBytes pack = Get(PathOf("pack.dat"));

    // The old output is renamed over, not cut and rewritten: a second name of it keeps
    // the old bytes.
    Put("out.bin", Bytes("old contents"));
    std::filesystem::create_hard_link(PathOf("out.bin"), PathOf("old.bin"));
    ASSERT_EQ(Run({"extract", PathOf("pack.dat"), "bling1.mp3", PathOf("out.bin")}).Code, 0);
    EXPECT_EQ(Get(PathOf("out.bin")), Bytes("ding dong"));
    EXPECT_EQ(Get(PathOf("old.bin")), Bytes("old contents"));

    std::filesystem::create_symlink(PathOf("pack.dat"), PathOf("link.dat"));
    std::filesystem::create_hard_link(PathOf("pack.dat"), PathOf("same.dat"));
    // Comparing or normalising path text would catch some of these spellings, but not the hard
    // link same.dat, which is an equal name for the same file. The program has to compare the
    // files themselves.
    for (const std::string& onto :
         {PathOf("pack.dat"), std::string("pack.dat"), std::string("./in/../pack.dat"),
          PathOf("link.dat"), PathOf("same.dat")}) {
        const TRun run = Run({"extract", PathOf("pack.dat"), "bling1.mp3", onto});
        EXPECT_EQ(run.Code, 1) << onto;
        EXPECT_NE(run.Err.find("is the pack itself"), std::string::npos) << onto << ": " << run.Err;
        // Compared in each round, because an exit code of 1 alone would not show that the pack was
        // left untouched.
        EXPECT_EQ(Get(PathOf("pack.dat")), pack) << onto;
    }
    // Through another name of the pack, given as the pack, too.
    const TRun viaLink = Run({"extract", PathOf("link.dat"), "bling1.mp3", PathOf("pack.dat")});
    EXPECT_EQ(viaLink.Code, 1);
    EXPECT_EQ(Get(PathOf("pack.dat")), pack);
}

TEST_F(PackTool, AnEncipheredPackNeedsItsProgramKey) {
    // Options take their value either as the next argument or after an equals sign, and both forms
    // are used here.
    ASSERT_EQ(Run(CreateArgs({"--encipher", "--program-key", "0x1234ABCD", "--file-key=-77"})).Code,
              0);
    const TBytes bytes = Get(PathOf("pack.dat"));
    // The file key is stored in the header with its lowest byte first, unenciphered. For -77 that
    // byte is 256 - 77 = 179, or 0xB3, and the other seven are 0xFF.
    EXPECT_EQ(bytes.at(2), 1);
    EXPECT_EQ(TBytes(bytes.begin() + 8, bytes.begin() + 16),
              TBytes({0xB3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));  // -77

    // 305441741 is 0x1234ABCD in decimal, so both notations must give the same key.
    const TRun list = Run({"list", "--program-key", "305441741", PathOf("pack.dat")});
    ASSERT_EQ(list.Code, 0) << list.Err;
    EXPECT_EQ(list.Out, "panel_top_left.bmp\nbling1.mp3\nIntro Voice.MP3\n");
    ASSERT_EQ(Run({"extract", "--program-key=0x1234abcd", PathOf("pack.dat"), "panel_top_left.bmp",
                   PathOf("o.bmp")})
                  .Code,
              0);
    EXPECT_EQ(Get(PathOf("o.bmp")), FFiles[0].second);

    const TRun wrong = Run({"list", PathOf("pack.dat")});
    EXPECT_EQ(wrong.Code, 1);
    EXPECT_NE(wrong.Err.find("is the program key right?"), std::string::npos) << wrong.Err;
    // Nothing may be listed before the key is found to be wrong, or a script could take garbled
    // names for entries.
    EXPECT_EQ(wrong.Out, "");
}

TEST_F(PackTool, SkinPacksUseTheClientsSkinKeyAndARandomFileKey) {
    ASSERT_EQ(Run(CreateArgs({"--encipher", "--skin-key"})).Code, 0);
    const TBytes first = Get(PathOf("pack.dat"));
    // Writes over the first pack with the same arguments, so the file key is what must differ. The
    // first pack's bytes are already in memory.
    ASSERT_EQ(Run(CreateArgs({"--encipher", "--skin-key"})).Code, 0);
    const TBytes second = Get(PathOf("pack.dat"));
    // Eight 0xFF bytes would be a file key of -1, which the program refuses when it is given by
    // hand.
    EXPECT_NE(TBytes(first.begin() + 8, first.begin() + 16), TBytes(8, 0xFF));
    EXPECT_NE(TBytes(first.begin() + 8, first.begin() + 16),
              TBytes(second.begin() + 8, second.begin() + 16));

    TZPackage pack;
    // Opening with the library's own constant proves that the skin option uses that key. No file
    // key is passed on, as the reader takes it from the header.
    pack.SetKey(kSkinKey);
    pack.Open(PathOf("pack.dat"), true);
    TMemoryStream stream;
    ASSERT_TRUE(pack.Extract("bling1.mp3", stream));
    EXPECT_EQ(TBytes(stream.Bytes().begin(), stream.Bytes().end()), Bytes("ding dong"));
}

TEST_F(PackTool, AnOverLongNameIsRefusedAndNoPackIsLeft) {
    const std::string name = "a_name_of_thirty-three_chars.bmp_";
    ASSERT_EQ(name.size(), 33u);
    Put("in/" + name, Bytes("x"));
    // The good file comes first, so the refusal happens after an entry has already been accepted,
    // and still no pack may appear.
    const TRun run =
        Run({"create", PathOf("pack.dat"), PathOf("in/bling1.mp3"), PathOf("in/" + name)});
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(
        run.Err.find("zumvo-pack: The entry name \"" + name + "\" has 33 characters, more than 32"),
        std::string::npos)
        << run.Err;
    EXPECT_FALSE(std::filesystem::exists(PathOf("pack.dat")));
}

TEST_F(PackTool, EveryMistakeGetsAMessageAndANonZeroExit) {
    // The pack must exist, so that the cases naming it fail for their own reason and not because a
    // file is missing.
    ASSERT_EQ(Run(CreateArgs({})).Code, 0);
    // Code 2 means the command line itself is wrong, and the usage text follows; code 1 means it
    // was understood but the work failed. Options are checked before arguments are counted: the
    // case with 12x has no input file, yet the message is about the key. 0x1234567890ABCDEF0 has
    // 17 hex digits, one more than 64 bits can hold.
    const struct {
        std::vector<std::string> Args;
        int Code;
        const char* Message;
    } cases[] = {
        {{}, 2, "no command given"},
        {{"pack"}, 2, "unknown command \"pack\""},
        {{"create", PathOf("x.dat")}, 2, "create needs OUT.dat and at least one FILE"},
        {{"create", "--program-key", "7", PathOf("x.dat"), PathOf("in/bling1.mp3")},
         2,
         "keys are used only with --encipher"},
        {{"create", "--encipher", "--file-key", "-1", PathOf("x.dat"), PathOf("in/bling1.mp3")},
         1,
         "A file key of -1 is refused"},
        {{"create", "--encipher", "--program-key", "12x", PathOf("x.dat")},
         2,
         "--program-key needs a signed 64-bit number"},
        {{"create", "--encipher", "--program-key", "0x1234567890ABCDEF0", PathOf("x.dat")},
         2,
         "--program-key needs"},
        {{"create", PathOf("x.dat"), PathOf("in/none.mp3")}, 1, "Cannot open file"},
        {{"create", PathOf("x.dat"), PathOf("in/bling1.mp3"), PathOf("in/bling1.mp3")},
         1,
         "is already in the pack"},
        {{"list"}, 2, "list needs exactly one PACK"},
        {{"list", PathOf("in/bling1.mp3")}, 1, "error loading pack"},
        {{"list", PathOf("nothing.dat")}, 1, "No such file"},
        {{"list", "--encipher", PathOf("pack.dat")}, 2, "for create only"},
        {{"extract", PathOf("pack.dat")}, 2, "extract needs PACK, NAME"},
        {{"extract", PathOf("pack.dat"), "nope.wav"}, 1, "has no entry \"nope.wav\""},
        {{"list", "--colour", PathOf("pack.dat")}, 2, "unknown option --colour"},
        {{"list", "--program-key"}, 2, "--program-key needs a value"},
    };
    for (const auto& c : cases) {
        const TRun run = Run(c.Args);
        // Joins the arguments into a label, so that a failure tells which row of the table it
        // belongs to.
        std::string shown;
        for (const auto& a : c.Args) shown += a + " ";
        EXPECT_EQ(run.Code, c.Code) << shown << run.Err;
        EXPECT_EQ(run.Err.rfind("zumvo-pack: ", 0), 0u) << shown << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << shown << run.Err;
        if (c.Code == 2) {
            EXPECT_NE(run.Err.find("usage: zumvo-pack create"), std::string::npos) << shown;
        }
    }
    // One check after the loop is enough, because the failing create commands that name an output
    // all name this file.
    EXPECT_FALSE(std::filesystem::exists(PathOf("x.dat")));

    const TRun help = Run({"--help"});
    // Help that was asked for is a success and goes to standard output, unlike the usage text
    // after a mistake.
    EXPECT_EQ(help.Code, 0);
    EXPECT_NE(help.Out.find("usage:"), std::string::npos);
}

}  // namespace
}  // namespace kep
