// zumvo-pack: builds, lists and extracts resource packs. The format work is done by
// TZPackageWriter and TZPackage; this file only reads the command line and reports.
#include "platform/uFiles.h"
#include "storage/uCryptedFileStream.h"
#include "storage/uZPackage.h"
#include "storage/uZPackageWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace {

// Goes to standard output for help and to standard error after a usage error. The key format in
// its last line has to match what ParseKey accepts.
constexpr const char* kUsage =
    "usage: zumvo-pack create [--encipher] [--program-key K | --skin-key] [--file-key K]\n"
    "                         OUT.dat FILE...\n"
    "       zumvo-pack list [--program-key K | --skin-key] PACK\n"
    "       zumvo-pack extract [--program-key K | --skin-key] PACK NAME [OUT]\n"
    "\n"
    "  create   packs the files; each entry is named after its file, without folder\n"
    "           (at most 32 characters)\n"
    "  list     prints the entry names, one a line, in pack order\n"
    "  extract  writes the entry NAME (found without regard to ASCII case) to OUT, to\n"
    "           standard output for \"-\", else to a file of the entry's name here\n"
    "\n"
    "  --encipher        encipher the body of the new pack\n"
    "  --program-key K   the program key (default 0)\n"
    "  --skin-key        the client's skin key as the program key\n"
    "  --file-key K      the file key of a new enciphered pack (default random, never -1)\n"
    "\n"
    "K is a signed 64-bit decimal number, or 0x and up to 16 hexadecimal digits.\n";

// Marks a mistake in the command line as opposed to work that failed: main answers it with the
// usage text and exit code 2, other exceptions with the message alone and 1.
class EUsage : public kep::Exception {
public:
    using Exception::Exception;
};

struct TOptions {
    std::string Command;
    // The words after the command, in order: OUT and the files for create, PACK for list, PACK,
    // NAME and perhaps OUT for extract.
    std::vector<std::string> Arguments;
    bool Encipher = false;
    // Optional, so that a key given as 0 differs from no key: create refuses even a 0 without
    // --encipher, while OpenPack falls back to 0 when none is given.
    std::optional<int64_t> ProgramKey;
    std::optional<int64_t> FileKey;
};

int64_t ParseKey(const std::string& option, const std::string& text) {
    errno = 0;
    char* end = nullptr;
    int64_t value = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::string digits = text.substr(2);
        if (digits.size() <= 16 &&
            digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            value = static_cast<int64_t>(std::strtoull(digits.c_str(), &end, 16));
            if (*end == '\0') return value;
        }
    } else if (!text.empty()) {
        value = std::strtoll(text.c_str(), &end, 10);
        if (*end == '\0' && errno == 0) return value;
    }
    throw EUsage(option +
                 " needs a signed 64-bit number or 0x and up to 16 hexadecimal "
                 "digits, not \"" +
                 text + "\"");
}

// Options and plain words may be mixed; the first plain word becomes the command. Only the form of
// the options is checked here, while Create, OpenPack, List and Extract check what fits their
// command.
TOptions ParseArguments(int argc, char** argv) {
    TOptions options;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Help replaces a command already read, but parsing goes on, so a later unknown option
        // still ends in a usage error.
        if (arg == "-h" && !optionsEnd) {
            options.Command = "help";
            continue;
        }
        // Only words that begin with two dashes are options. A lone "-" is therefore a plain word,
        // as extract needs it for standard output.
        if (optionsEnd || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (options.Command.empty())
                options.Command = arg;
            else
                options.Arguments.push_back(arg);
            continue;
        }
        // Whatever follows is plain, so a file whose name begins with dashes can still be packed.
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Splits at the first equals sign: "--file-key=5" becomes the name and "5". With nothing
        // after the sign the value counts as given but empty, and ParseKey refuses it.
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        // Takes the attached value or else the next word, moving i past it so that the loop does
        // not read it again as an argument. The word is taken as it stands, so "--program-key -5"
        // works.
        const auto needValue = [&]() {
            if (hasValue) return value;
            if (i + 1 >= argc) throw EUsage(arg + " needs a value");
            return std::string(argv[++i]);
        };
        // With a value attached, as in "--encipher=1", the test fails and the word ends up as an
        // unknown option.
        if (arg == "--encipher" && !hasValue) {
            options.Encipher = true;
        } else if (arg == "--skin-key" && !hasValue) {
            // --skin-key and --program-key fill the same field, so giving both is refused just
            // like giving one of them twice.
            if (options.ProgramKey) throw EUsage("the program key is given twice");
            options.ProgramKey = kep::kSkinKey;
        } else if (arg == "--program-key") {
            if (options.ProgramKey) throw EUsage("the program key is given twice");
            options.ProgramKey = ParseKey(arg, needValue());
        } else if (arg == "--file-key") {
            options.FileKey = ParseKey(arg, needValue());
        } else if (arg == "--help" && !hasValue) {
            options.Command = "help";
        } else {
            throw EUsage("unknown option " + arg);
        }
    }
    return options;
}

void Create(const TOptions& options) {
    if (options.Arguments.size() < 2) throw EUsage("create needs OUT.dat and at least one FILE");
    if (!options.Encipher && (options.ProgramKey || options.FileKey))
        throw EUsage("keys are used only with --encipher");
    kep::TZPackageWriter writer;
    writer.SetEnciphered(options.Encipher);
    if (options.ProgramKey) writer.SetProgramKey(*options.ProgramKey);
    if (options.FileKey) writer.SetFileKey(*options.FileKey);
    for (std::size_t i = 1; i < options.Arguments.size(); ++i) writer.AddFile(options.Arguments[i]);
    writer.Save(options.Arguments[0]);
}

// The pack opened on demand; a failure on an enciphered pack hints at the key.
void OpenPack(kep::TZPackage& pack, const TOptions& options, const std::string& fileName) {
    if (options.Encipher || options.FileKey)
        throw EUsage("--encipher and --file-key are for create only");
    // The key has to be in place before Open reads the pack.
    pack.SetKey(options.ProgramKey.value_or(0));
    try {
        pack.Open(fileName, true);
    } catch (const kep::EZPackageError& e) {
        uint8_t head[3] = {};
        std::FILE* file = std::fopen(fileName.c_str(), "rb");
        // The first two bytes, low byte first, make 0 + 2 * 256 = 512. A file that cannot be
        // opened or has fewer than three bytes counts as not enciphered, so the first error is
        // reported without the hint.
        const bool enciphered = file && std::fread(head, 1, 3, file) == 3 && head[0] == 0 &&
                                head[1] == 2 && head[2] != 0;  // version 512, enciphered
        if (file) std::fclose(file);
        if (enciphered)
            throw kep::Exception(std::string(e.what()) +
                                 " (the pack is enciphered: is the program key right?)");
        // A bare throw passes on the original exception with its type and message.
        throw;
    }
}

// stdio buffers its output, so a full disk may show only at the flush; ferror catches writes that
// failed earlier. Callers therefore need not check each fwrite, but must end with this call.
void WriteOut() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw kep::Exception(std::string("cannot write to standard output: ") +
                             std::strerror(errno));
}

void List(const TOptions& options) {
    if (options.Arguments.size() != 1) throw EUsage("list needs exactly one PACK");
    kep::TZPackage pack;
    OpenPack(pack, options, options.Arguments[0]);
    for (std::size_t i = 0; i < pack.EntryCount(); ++i) {
        const std::string& name = pack.EntryName(i);
        // Written by length, so a name's bytes go out unchanged whatever they are.
        std::fwrite(name.data(), 1, name.size(), stdout);
        std::fputc('\n', stdout);
    }
    WriteOut();
}

void Extract(const TOptions& options) {
    if (options.Arguments.size() < 2 || options.Arguments.size() > 3)
        throw EUsage("extract needs PACK, NAME and at most one OUT");
    const std::string& name = options.Arguments[1];
    kep::TZPackage pack;
    OpenPack(pack, options, options.Arguments[0]);
    const auto match = pack.Find(name);
    if (!match)
        throw kep::Exception("the pack \"" + options.Arguments[0] + "\" has no entry \"" + name +
                             "\"");

    std::string out;
    if (options.Arguments.size() == 3) {
        out = options.Arguments[2];
    } else {
        out = match->Entry.Name;
        // The entry's own name, capitals and all, when it names a file in this folder and
        // nothing else: no folder part, no "." or "..", no control characters, no blanks
        // at its ends.
        const bool control = std::any_of(out.begin(), out.end(), [](char c) {
            return static_cast<unsigned char>(c) < 32 || c == 127;
        });
        if (out.empty() || out == "." || out == ".." || control || out.front() == ' ' ||
            out.back() == ' ' || out.find_first_of("/\\") != std::string::npos)
            throw kep::Exception("the entry name \"" + out +
                                 "\" is no safe file name here: give OUT");
    }

    kep::TMemoryStream content;
    pack.Extract(name, content);
    if (out == "-") {
        std::fwrite(content.Memory(), 1, content.Size(), stdout);
        WriteOut();
        return;
    }
    // The pack itself, under any name or through a link, is never written over.
    struct stat packStat {
    }, outStat{};
    if (::stat(options.Arguments[0].c_str(), &packStat) == 0 &&
        ::stat(out.c_str(), &outStat) == 0 && packStat.st_dev == outStat.st_dev &&
        packStat.st_ino == outStat.st_ino)
        throw kep::Exception("\"" + out + "\" is the pack itself: give another OUT");
    // Written beside it and renamed over it at the end: a failure midway leaves the old
    // file whole.
    kep::ReplaceFile(
        out, std::string_view(reinterpret_cast<const char*>(content.Memory()), content.Size()));
}

}  // namespace

// The whole command line is parsed before any command runs. Exit codes are 0 for success and help,
// 2 for a usage error and 1 for any other failure.
int main(int argc, char** argv) {
    try {
        const TOptions options = ParseArguments(argc, argv);
        // Tested before the commands, so words left over beside a help option are ignored.
        if (options.Command == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (options.Command == "create")
            Create(options);
        else if (options.Command == "list")
            List(options);
        else if (options.Command == "extract")
            Extract(options);
        else if (options.Command.empty())
            throw EUsage("no command given");
        else
            throw EUsage("unknown command \"" + options.Command + "\"");
        return 0;
    } catch (const EUsage& e) {
        std::fprintf(stderr, "zumvo-pack: %s\n\n%s", e.what(), kUsage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zumvo-pack: %s\n", e.what());
        return 1;
    }
}
