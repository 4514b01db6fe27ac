/*
 * Checks how TIniFile reads, edits and saves an INI file, mostly by writing exact bytes, calling
 * the class and comparing the exact bytes afterwards. Reads fall back to the caller's default when
 * a key is missing or its text does not fit the type. A write changes only the line concerned and
 * replaces the file as a whole, which is why permissions, links and inodes are checked too. Later
 * tests cover batches, which gather writes until the outermost end or a deletion, and snapshots,
 * which answer from a single read. Counters on the folder show how often the file is touched.
 */
#include "platform/uIniFile.h"
#include "platform/uException.h"
#include "WriteCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace kep {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own. The INI file itself is not created, so a test that
// needs one calls Put, and the others start with a missing file.
class IniFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zumvo-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FDir = pattern;
        FPath = (FDir / "kep.ini").string();
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full rights on the folder first, as files cannot be removed from a
        // folder without write permission. It does not reach into subfolders.
        fs::permissions(FDir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(FDir, ec);
    }

    // Binary mode keeps CR and LF as given, which the byte comparisons rely on. The old content is
    // dropped.
    void Put(const std::string& bytes) const {
        std::ofstream out(FPath, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Returns the raw bytes, or an empty string if the file cannot be opened.
    std::string Get() const {
        std::ifstream in(FPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path FDir;
    std::string FPath;
};

TEST_F(IniFile, NamesCompareWithoutCaseAndEverythingIsTrimmed) {
    // The sample puts spaces and tabs around names, values and the header text. Only the outer
    // blanks go: "On the road" keeps the ones inside it.
    Put("[Sound]\r\n"
        "  Volume  =  75  \r\n"
        "\tMusic\t=\tOn the road \t\r\n"
        "[ Tcp_Params ]\r\n"
        "read_timeout=-1\r\n");
    TIniFile ini(FPath);
    EXPECT_EQ(ini.ReadString("sound", "VOLUME", "x"), "75");
    EXPECT_EQ(ini.ReadString("SOUND", "music", "x"), "On the road");
    EXPECT_EQ(ini.ReadInteger("TCP_PARAMS", "Read_Timeout", 0), -1);
    // The names passed in by the caller are trimmed as well, not only those in the file.
    EXPECT_EQ(ini.ReadString(" tcp_params ", " read_timeout ", "x"), "-1");
    EXPECT_EQ(ini.ReadString("Sound", "read_timeout", "dflt"), "dflt");  // other section
}

TEST_F(IniFile, LinesThatAreNotKeysAreIgnored) {
    // Besides lines that are no keys, this holds two kinds of duplicate: a key repeated in another
    // case, and a second header for the same section. In both cases the first one counts.
    Put("orphan=before any section\n"
        "[A]\n"
        ";key=commented out\n"
        "  ; indented comment=1\n"
        "=no name\n"
        "just some text\n"
        "key=first\n"
        "KEY=second\n"
        "[a]\n"
        "other=in a later copy of A\n");
    TIniFile ini(FPath);
    EXPECT_EQ(ini.ReadString("A", "key", ""), "first");
    EXPECT_EQ(ini.ReadString("A", ";key", "none"), "none");
    EXPECT_EQ(ini.ReadString("", "orphan", "none"), "none");
    // The repeated KEY is not listed again, and "other" is absent because reads do not go on into
    // the later copy of the section.
    EXPECT_EQ(ini.ReadSection("A"), std::vector<std::string>({"key"}));
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>({"A"}));
    EXPECT_EQ(ini.ReadSectionValues("a"), std::vector<std::string>({"key=first"}));
}

TEST_F(IniFile, LineEndsAndByteOrderMark) {
    // Mixes LF and CRLF and leaves the last line without an end, so a parser that expects one
    // style would lose a value or keep a stray CR.
    const std::string body = "[S]\nlf=1\r\ncrlf=2\r\nlast=3";
    // Runs once without and once with a UTF-8 byte order mark. The mark stands directly before
    // "[S]" and must not hide that header.
    for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF")}) {
        Put(prefix + body);
        TIniFile ini(FPath);
        EXPECT_EQ(ini.ReadInteger("S", "lf", 0), 1);
        EXPECT_EQ(ini.ReadInteger("S", "crlf", 0), 2);
        EXPECT_EQ(ini.ReadInteger("S", "last", 0), 3);
        EXPECT_TRUE(ini.SectionExists("s"));
        ini.WriteInteger("S", "crlf", 20);
        // The write keeps the mark, the LF of the first key line and the missing end of the last
        // line.
        EXPECT_EQ(Get(), prefix + "[S]\nlf=1\r\ncrlf=20\r\nlast=3");
    }
}

TEST_F(IniFile, IntegersInDecimalAndHex) {
    struct TCase {
        const char* text;
        int expected;
    };
    // 99 is the default passed to ReadInteger, so it marks texts that are refused. Hexadecimal may
    // use all 32 bits, so $FFFFFFFF is -1 while $100000000 is too long. Decimal must fit a signed
    // int: 2147483647 is read and 2147483648 is not. A sign goes before the $ and not after it.
    const TCase cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {" 12 ", 12},
        {"$FF", 255},
        {"$ff", 255},
        {"0x1f", 31},
        {"0X1F", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$7FFFFFFF", INT_MAX},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", 99},
        {"$100000000", 99},
        {"12abc", 99},
        {"1.5", 99},
        {"", 99},
        {"$", 99},
        {"0x", 99},
        {"-", 99},
        {"--1", 99},
        {"$-1", 99},
        {"1 2", 99},
        {"ten", 99},
    };
    // Built by appending: gcc 12 at -O3 misreads "k" + std::to_string(i) (-Wrestrict).
    const auto key = [](std::size_t i) { return std::string("k").append(std::to_string(i)); };
    // The cases become one section with the keys k0, k1 and so on, so a single file serves them
    // all and the index leads back to the case.
    std::string content = "[N]\r\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        content.append(key(i)).append("=").append(cases[i].text).append("\r\n");
    Put(content);
    TIniFile ini(FPath);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini.ReadInteger("N", key(i), 99), cases[i].expected)
            << '"' << cases[i].text << '"';
}

TEST_F(IniFile, BooleansAreIntegers) {
    // Any number other than zero is true, also -1. The text "true" is not a number, so the result
    // is whatever default was passed, as the two reads of "word" show.
    Put("[B]\r\none=1\r\nzero=0\r\ntwo=2\r\nminus=-1\r\nword=true\r\n");
    TIniFile ini(FPath);
    EXPECT_TRUE(ini.ReadBool("B", "one", false));
    EXPECT_FALSE(ini.ReadBool("B", "zero", true));
    EXPECT_TRUE(ini.ReadBool("B", "two", false));
    EXPECT_TRUE(ini.ReadBool("B", "minus", false));
    EXPECT_FALSE(ini.ReadBool("B", "word", false));  // not a number: the default
    EXPECT_TRUE(ini.ReadBool("B", "word", true));
    EXPECT_TRUE(ini.ReadBool("B", "missing", true));
    ini.WriteBool("B", "zero", true);
    EXPECT_TRUE(ini.ReadBool("B", "zero", false));
    EXPECT_EQ(ini.ReadString("B", "zero", ""), "1");
}

TEST_F(IniFile, FloatsUseAPointAndRoundTrip) {
    // "1,5" must be refused and not read as 1, and "1.5x" shows that the whole text has to be a
    // number. The words nan and inf also give the default, although common C parsers accept them.
    Put("[F]\r\na=1.5\r\nb=-0.25\r\nc=1,5\r\nd=1e3\r\ne= 2.5 \r\nf=nan\r\ng=inf\r\nh=1.5x\r\n");
    TIniFile ini(FPath);
    EXPECT_EQ(ini.ReadFloat("F", "a", 0), 1.5);
    EXPECT_EQ(ini.ReadFloat("F", "b", 0), -0.25);
    EXPECT_EQ(ini.ReadFloat("F", "c", 9), 9);
    EXPECT_EQ(ini.ReadFloat("F", "d", 0), 1000);
    EXPECT_EQ(ini.ReadFloat("F", "e", 0), 2.5);
    EXPECT_EQ(ini.ReadFloat("F", "f", 9), 9);
    EXPECT_EQ(ini.ReadFloat("F", "g", 9), 9);
    EXPECT_EQ(ini.ReadFloat("F", "h", 9), 9);
    // Compared without tolerance, so WriteFloat must write enough digits to restore the same
    // double. 45351.000011574 is a day number plus about one second, where lost digits would shift
    // the time.
    for (double v : {0.1, 1.0 / 3, -123.456, 1e300, 45351.000011574, 0.0}) {
        ini.WriteFloat("F", "v", v);
        EXPECT_EQ(ini.ReadFloat("F", "v", -1), v);
        EXPECT_EQ(ini.ReadString("F", "v", "").find(','), std::string::npos);
    }
    ini.WriteFloat("F", "v", 0.1);
    // The text is also kept short: 0.1 is not written out as 0.10000000000000001.
    EXPECT_EQ(ini.ReadString("F", "v", ""), "0.1");
}

TEST_F(IniFile, AWriteChangesOnlyItsOwnLine) {
    // Holds comments, blank lines, a line that is no key, one bare LF and bytes that are not text.
    // All of it must survive an edit of a different line.
    const std::string before =
        "; settings\r\n"
        "\r\n"
        "[Main]\r\n"
        "Name = old value\r\n"
        "Other=1\n"
        "not a key line\r\n"
        "  ; note\r\n"
        "\r\n"
        "[Next]\r\n"
        "x=\x01\x02 binary \xFF\r\n";
    Put(before);
    TIniFile ini(FPath);
    ini.WriteString("MAIN", "name", "new");
    std::string expected = before;
    // The 16 characters are the length of "Name = old value". The file's own spelling and the
    // blanks around '=' stay, although the caller wrote "name".
    expected.replace(expected.find("Name = old value"), 16, "Name = new");
    EXPECT_EQ(Get(), expected);
}

TEST_F(IniFile, AWriteOfTheValueTheFileHoldsLeavesTheFileAlone) {
    Put("[Main]\r\nName = same\r\n");
    struct stat before {};
    ASSERT_EQ(::stat(FPath.c_str(), &before), 0);
    TIniFile ini(FPath);
    ini.WriteString("main", "NAME", "same");
    struct stat after {};
    ASSERT_EQ(::stat(FPath.c_str(), &after), 0);
    // A real write puts a new file in place of the old one, which would give another inode.
    // Comparing the inode shows this even when the bytes are equal.
    EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced
    // a write that changes it still replaces it
    ini.WriteString("main", "name", "other");
    EXPECT_EQ(Get(), "[Main]\r\nName = other\r\n");
}

TEST_F(IniFile, NewKeysGoAtTheEndOfTheirSectionAndNewSectionsAtTheEnd) {
    Put("[A]\r\na=1\r\n; end of A\r\n\r\n\r\n[B]\r\nb=2");
    TIniFile ini(FPath);
    ini.WriteString("a", "second", "two");
    // The new key goes after the last line of the section that is not blank, here a comment, so
    // the blank lines still separate A from B.
    EXPECT_EQ(Get(), "[A]\r\na=1\r\n; end of A\r\nsecond=two\r\n\r\n\r\n[B]\r\nb=2");
    // The last line had no line end; it gets one before anything follows it.
    ini.WriteString("B", "c", "3");
    EXPECT_EQ(Get(), "[A]\r\na=1\r\n; end of A\r\nsecond=two\r\n\r\n\r\n[B]\r\nb=2\r\nc=3\r\n");
    ini.WriteInteger("New One", "n", -5);
    EXPECT_EQ(Get(),
              "[A]\r\na=1\r\n; end of A\r\nsecond=two\r\n\r\n\r\n[B]\r\nb=2\r\nc=3\r\n"
              "[New One]\r\nn=-5\r\n");
    EXPECT_EQ(ini.ReadInteger("new one", "N", 0), -5);
    EXPECT_EQ(ini.ReadString("A", "second", ""), "two");
}

TEST_F(IniFile, AWriteCreatesTheFile) {
    TIniFile ini(FPath);
    ini.WriteString("TCP_PARAMS", "read_timeout", "-1");
    // A file made from nothing gets its section header first, and its lines end in CRLF.
    EXPECT_EQ(Get(), "[TCP_PARAMS]\r\nread_timeout=-1\r\n");
    ini.WriteString("TCP_PARAMS", "connect_timeout", "0");
    EXPECT_EQ(Get(), "[TCP_PARAMS]\r\nread_timeout=-1\r\nconnect_timeout=0\r\n");
    // Nothing left behind but the file itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()), 1);
}

TEST_F(IniFile, ValuesWithLineBreaksCannotAddKeys) {
    TIniFile ini(FPath);
    // The value carries line breaks, a header and something shaped like a key. After the write, S
    // must still hold the single key "name".
    ini.WriteString("S", "name", "evil\r\n[S]\r\nadmin=1");
    EXPECT_FALSE(ini.ValueExists("S", "admin"));
    EXPECT_EQ(ini.ReadSection("S"), std::vector<std::string>({"name"}));
    // Names with nothing in them are not written.
    ini.WriteString("S", "  ", "x");
    EXPECT_EQ(ini.ReadSection("S"), std::vector<std::string>({"name"}));
}

TEST_F(IniFile, MissingFileGivesDefaultsAndIsNotCreatedByDeletes) {
    TIniFile ini(FPath);
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("S", "k", 7), 7);
    EXPECT_EQ(ini.ReadFloat("S", "k", 2.5), 2.5);
    EXPECT_TRUE(ini.ReadBool("S", "k", true));
    EXPECT_FALSE(ini.SectionExists("S"));
    EXPECT_FALSE(ini.ValueExists("S", "k"));
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_TRUE(ini.ReadSection("S").empty());
    // Removing something from a file that does not exist has nothing to do, so it must neither
    // fail nor leave an empty file behind.
    ini.EraseSection("S");
    ini.DeleteKey("S", "k");
    EXPECT_FALSE(fs::exists(FPath));
    // A folder where the file should be reads as empty too.
    fs::create_directory(FPath);
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
    // Reads forgive a folder in the way, but a write has to report it, or the caller would believe
    // that the value was saved.
    EXPECT_THROW(ini.WriteString("S", "k", "v"), Exception);
}

TEST_F(IniFile, SectionsKeysErasingAndDeleting) {
    // Section One appears twice, the second time as [ONE], to show that reads and erasing treat
    // the copies differently.
    Put("[One]\r\na=1\r\nb = 2 \r\n\r\n[Empty]\r\n[Two]\r\nc=3\r\n[ONE]\r\nd=4\r\n");
    TIniFile ini(FPath);
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>({"One", "Empty", "Two"}));
    // Key d from the second copy is not listed, in line with the reads, which use the first copy
    // only.
    EXPECT_EQ(ini.ReadSection("one"), std::vector<std::string>({"a", "b"}));
    EXPECT_EQ(ini.ReadSectionValues("One"), std::vector<std::string>({"a=1", "b=2"}));
    EXPECT_TRUE(ini.SectionExists("two"));
    EXPECT_FALSE(ini.SectionExists("Empty"));  // a header alone holds nothing
    EXPECT_TRUE(ini.ValueExists("One", "B"));
    EXPECT_FALSE(ini.ValueExists("One", "c"));

    ini.DeleteKey("one", "A");
    // Only the line of the key goes. The blank line and the spacing of the line for b are kept.
    EXPECT_EQ(Get(), "[One]\r\nb = 2 \r\n\r\n[Empty]\r\n[Two]\r\nc=3\r\n[ONE]\r\nd=4\r\n");
    ini.DeleteKey("One", "missing");
    // If only the first copy were erased, the second would become the one that is read, and d=4
    // would suddenly appear.
    ini.EraseSection("one");  // every copy of it
    EXPECT_EQ(Get(), "[Empty]\r\n[Two]\r\nc=3\r\n");
    EXPECT_EQ(ini.ReadString("Two", "c", ""), "3");
}

TEST_F(IniFile, GarbageAndBinaryFilesNeverBreakReading) {
    // The fixed seed makes the same files on each run, so a failing round can be repeated.
    std::mt19937 random(20240229);
    // Mostly characters with a meaning in the format, so random files often contain headers, keys
    // and numbers. The literal is split after \x80 because the letters that follow would otherwise
    // be read as part of the hexadecimal escape.
    std::string alphabet =
        "[]=; \t\r\n"
        "\xEF\xBB\xBF\xFF\x80"
        "aAbB$0x1";
    // Appended separately because building the string from a literal stops at the first NUL.
    alphabet += '\0';
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int size = static_cast<int>(random() % 300);
        // Every third round uses arbitrary bytes and the other rounds draw from the alphabet
        // above.
        for (int i = 0; i < size; ++i)
            bytes += round % 3 == 0 ? static_cast<char>(random() % 256)
                                    : alphabet[random() % alphabet.size()];
        Put(bytes);
        TIniFile ini(FPath);
        for (const std::string& section : ini.ReadSections()) {
            for (const std::string& key : ini.ReadSection(section)) {
                // The lists and the lookups must agree: a key that ReadSection reports has to be
                // found under the same names.
                EXPECT_TRUE(ini.ValueExists(section, key));
                (void)ini.ReadInteger(section, key, 0);
                (void)ini.ReadFloat(section, key, 0);
            }
            (void)ini.ReadSectionValues(section);
        }
        (void)ini.ReadString("a", "b", "");
        // A write still works and keeps what was there.
        ini.WriteString("Zumvo Test", "key", "value");
        EXPECT_EQ(ini.ReadString("zumvo test", "KEY", ""), "value");
        // The mark is left out of the test for an empty file, as a file holding nothing else needs
        // no line break before the new header.
        const std::string body = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes;
        // For example, a file ending in "a" gets CRLF before the new section, while one ending in
        // "a" and LF gets nothing more.
        const bool needsEnd = !body.empty() && body.back() != '\n';
        EXPECT_EQ(Get(), bytes + (needsEnd ? "\r\n" : "") + "[Zumvo Test]\r\nkey=value\r\n");
    }
}

TEST_F(IniFile, WriteKeepsThePermissionBits) {
    Put("[S]\r\nk=1\r\n");
    // Since a write replaces the file, these bits survive only if they are carried over to the new
    // one.
    ASSERT_EQ(::chmod(FPath.c_str(), 0640), 0);
    TIniFile ini(FPath);
    ini.WriteString("S", "k", "2");
    struct stat st {};
    ASSERT_EQ(::stat(FPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ini.ReadString("S", "k", ""), "2");
}

TEST_F(IniFile, WritesThroughALinkKeepTheLink) {
    const std::string real = (FDir / "real.ini").string();
    {
        // The inner block closes the stream, so the bytes are in the file before it is read
        // through the link.
        std::ofstream out(real, std::ios::binary);
        out << "[S]\r\nk=1\r\n";
    }
    fs::create_symlink(real, FPath);
    TIniFile ini(FPath);
    ini.WriteString("S", "k", "2");
    // Putting the new file at FPath itself would turn the link into a regular file and leave the
    // real one with the old value.
    EXPECT_TRUE(fs::is_symlink(FPath));
    EXPECT_EQ(TIniFile(real).ReadString("S", "k", ""), "2");
}

TEST_F(IniFile, AnUnwritableFolderThrowsNamingTheFile) {
    const std::string missing = (FDir / "no such folder" / "kep.ini").string();
    try {
        TIniFile(missing).WriteString("S", "k", "v");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The message must hold the full path, so that a user can see which file could not be
        // saved.
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    // A file standing where the folder should be.
    Put("x");
    // FPath is a regular file here, so nothing can be created below it.
    EXPECT_THROW(TIniFile(FPath + "/kep.ini").WriteString("S", "k", "v"), Exception);

    if (::geteuid() != 0) {  // the superuser writes anywhere
        const fs::path locked = FDir / "locked";
        fs::create_directory(locked);
        // Read and execute still allow looking into the folder, but without write permission no
        // file can be created there.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(TIniFile((locked / "kep.ini").string()).WriteString("S", "k", "v"), Exception);
        // TearDown restores rights only on FDir itself, so the subfolder gets its own back here.
        fs::permissions(locked, fs::perms::owner_all);
    }
}

}  // namespace
}  // namespace kep

namespace kep {
namespace {

using test::TWriteCounter;

// Applies the same random writes twice, one by one and as a batch, and expects equal bytes. The
// single writes set the standard for the batch.
TEST_F(IniFile, BatchGivesWhatSingleWritesGiveInOneWrite) {
    // The start has awkward spots on purpose: a key before any header, a second [A], odd spacing,
    // one bare LF and a last line without an end.
    const std::string start =
        "; top\r\nloose=0\r\n[A]\r\na=1\r\n  B = "
        "old\r\n\r\n[b]\r\nx=1\r\n[A]\r\nhidden=9\r\n\r\n[C]\nc=3";
    std::mt19937 random(17);
    // Several names differ only in case, so one batch often writes the same key twice under
    // different spellings, and the later value must win.
    const char* sections[] = {"A", "a", "B", "C", "New", "NEW", "other one"};
    const char* keys[] = {"a", "A", "b", "x", "hidden", "fresh", "Fresh", "z"};
    for (int round = 0; round < 40; ++round) {
        std::vector<std::array<std::string, 3>> writes;
        for (int i = 0, n = 1 + static_cast<int>(random() % 12); i < n; ++i)
            writes.push_back(
                {sections[random() % 7], keys[random() % 8], std::to_string(random() % 100)});
        Put(start);
        // A new TIniFile for each write means that nothing can be carried in memory from one to
        // the next.
        for (const auto& w : writes) TIniFile(FPath).WriteString(w[0], w[1], w[2]);
        const std::string one = Get();

        Put(start);
        // Created after Put, so that preparing the file is not counted.
        TWriteCounter counter(FDir, "kep.ini");
        TIniFile ini(FPath);
        {
            // Opens the update for this scope. The writes are only noted until Commit.
            TIniUpdate update(ini);
            for (const auto& w : writes) {
                ini.WriteString(w[0], w[1], w[2]);
                EXPECT_EQ(ini.ReadString(w[0], w[1], "?"), w[2]) << "reads see the batch";
            }
            // The pending values show up in reads through ini, while the bytes on disk are still
            // the old ones.
            EXPECT_EQ(Get(), start) << "nothing written before the end";
            update.Commit();
        }
        EXPECT_EQ(Get(), one) << "round " << round;
        EXPECT_EQ(counter.Count(), 1) << "round " << round;
    }
}

TEST_F(IniFile, AFiveThousandKeySaveIsOneWrite) {
    TIniFile ini(FPath);
    // Names built by appending: GCC 12 at -O3 misreads "k" + std::to_string(i) (-Wrestrict).
    const auto name = [](const char* prefix, int i) {
        return std::string(prefix).append(std::to_string(i));
    };
    for (int i = 0; i < 50; ++i) ini.WriteString("LOGIN", name("k", i), "v");
    // Starts counting only after the 50 separate writes above.
    TWriteCounter counter(FDir, "kep.ini");
    ini.BeginUpdate();
    // Odd numbers go to LOGINNAMES and even ones to SERVERIPS, 2500 each, so user4998 is the last
    // key of SERVERIPS.
    for (int i = 0; i < 5000; ++i)
        ini.WriteString(i % 2 ? "LOGINNAMES" : "SERVERIPS", name("user", i), "name");
    ini.BeginUpdate();  // nested: only the outermost end writes
    // The key does not exist, yet the deletion still sends the 5000 noted writes to the file. The
    // inner EndUpdate that follows adds no write of its own.
    ini.DeleteKey("LOGIN", "missing");
    ini.EndUpdate();
    EXPECT_EQ(counter.Count(), 1) << "a deletion takes the writes noted so far with it";
    // Noted after that first write, so it needs a second one, made by the outermost EndUpdate.
    ini.WriteString("LOGIN", "k1", "changed");
    ini.EndUpdate();
    EXPECT_EQ(counter.Count(), 2);
    EXPECT_EQ(ini.ReadSection("LOGINNAMES").size(), 2500u);
    EXPECT_EQ(ini.ReadString("SERVERIPS", "user4998", ""), "name");
    EXPECT_EQ(ini.ReadString("LOGIN", "k1", ""), "changed");
}

TEST_F(IniFile, ABatchThatCannotBeWrittenThrowsAtItsEnd) {
    fs::create_directory(FPath);  // a folder where the file should be
    TIniFile ini(FPath);
    ini.BeginUpdate();
    ini.WriteString("A", "a", "1");
    EXPECT_THROW(ini.EndUpdate(), Exception);
    // The update counts as closed even though its end threw. Otherwise the next write would only
    // be noted and not reach the file.
    EXPECT_FALSE(ini.Updating());
    // Clears the path so that the next write can succeed and show what, if anything, was left over
    // from the batch.
    fs::remove(FPath);
    ini.WriteString("A", "b", "2");
    EXPECT_EQ(Get(), "[A]\r\nb=2\r\n") << "the failed batch is not written again";
}

// A snapshot reads the file once, with the writes of an open update, and answers every
// read as the file stood then.
TEST_F(IniFile, ASnapshotIsOneReadOfTheFileAsItStood) {
    // "a" and "A" are the same key twice. The first counts, with its blanks trimmed, so the
    // snapshot must say 1.
    Put("[A]\r\na = 1 \r\nA=2\r\nn=$10\r\nf=2.5\r\n[B]\r\nx=y\r\n");
    TIniFile ini(FPath);
    ini.BeginUpdate();
    ini.WriteString("C", "c", "3");
    // In place before Snapshot is called, so that the one read it makes is counted.
    test::TReadCounter reads(FDir, "kep.ini");
    const TIniSnapshot snapshot = ini.Snapshot();
    // Changes the file behind the snapshot. Values that still come back as before cannot have been
    // read again.
    Put("[A]\r\na=changed\r\n");

    EXPECT_EQ(snapshot.ReadString("a", "A", "?"), "1");
    EXPECT_EQ(snapshot.ReadInteger("A", "n", 0), 16);
    EXPECT_TRUE(snapshot.ReadBool("A", "a", false));
    EXPECT_EQ(snapshot.ReadFloat("A", "f", 0), 2.5);
    EXPECT_EQ(snapshot.ReadString("C", "c", "?"), "3") << "the noted write is in it";
    EXPECT_TRUE(snapshot.ValueExists("B", "X"));
    EXPECT_FALSE(snapshot.SectionExists("D"));
    // C exists only as a noted write, and it stands last, as a new section would in the file.
    EXPECT_EQ(snapshot.ReadSections(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(snapshot.ReadSection("A"), (std::vector<std::string>{"a", "n", "f"}));
    EXPECT_EQ(snapshot.ReadSectionValues("b"), (std::vector<std::string>{"x=y"}));
    // Has to come before the next check, because that one reads the file again through ini.
    EXPECT_EQ(reads.Count(), 1);
    EXPECT_EQ(ini.ReadString("A", "a", "?"), "changed") << "the file itself reads anew";
    ini.EndUpdate();
}

}  // namespace
}  // namespace kep
