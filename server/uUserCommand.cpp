/*
 * Carries out two account commands from the command line on accounts.db in the data folder. Adding
 * a member reads the password from the given stream, checks name and password, and only then
 * touches the folder and the database; lifting a ban goes to the database at once. Both turn an
 * exception from that database work into a message on err and exit code 1, and return 0 on
 * success.
 */
#include "server/uUserCommand.h"
#include "server/uServerOptions.h"

#include "platform/uDateTime.h"
#include "server/uAccounts.h"
#include "server/uNames.h"

#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <istream>
#include <ostream>

namespace kep::server {

namespace {

// Echo off for as long as the object lives.
class TNoEcho {
public:
    // FActive is set only when the change took effect, so the destructor never writes back
    // settings that were not read. TCSAFLUSH also throws away anything typed before the prompt.
    explicit TNoEcho(bool terminal) {
        if (!terminal || tcgetattr(STDIN_FILENO, &FSaved) != 0) return;
        termios quiet = FSaved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        FActive = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~TNoEcho() {
        if (FActive) tcsetattr(STDIN_FILENO, TCSAFLUSH, &FSaved);
    }
    TNoEcho(const TNoEcho&) = delete;
    TNoEcho& operator=(const TNoEcho&) = delete;

private:
    termios FSaved{};
    bool FActive = false;
};

// An empty line counts as read and leaves judging it to the caller; false means the input ended
// with nothing left. The trailing carriage return goes, so piped text with CRLF endings gives the
// same password.
bool ReadLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string DatabasePath(const std::string& dataDir) {
    PrepareDataDir(dataDir);
    return (std::filesystem::path(dataDir) / "accounts.db").string();
}

}  // namespace

int RunUserAdd(const std::string& dataDir, const std::string& name, bool admin, std::istream& in,
               bool terminal, std::ostream& err) {
    std::string password;
    {
        // Lives in a block of its own, so echo is back before the slower database work and on each
        // early return.
        TNoEcho quiet(terminal);
        if (terminal) err << "Password for " << name << ": " << std::flush;
        if (!ReadLine(in, password)) {
            err << "\nzumvo-server: no password given\n";
            return 1;
        }
        // Said before the second entry, so a bad password is not typed twice for nothing.
        if (std::string problem = NameProblem(name); !problem.empty()) {
            err << (terminal ? "\n" : "") << "zumvo-server: " << problem << "; nothing was added\n";
            return 1;
        }
        if (std::string problem = PasswordProblem(password); !problem.empty()) {
            // With echo off the Enter key does not move the cursor, so on a terminal the message
            // needs its own line break.
            err << (terminal ? "\n" : "") << "zumvo-server: " << problem << "; nothing was added\n";
            return 1;
        }
        if (terminal) {
            std::string again;
            err << "\nThe same again: " << std::flush;
            if (!ReadLine(in, again) || again != password) {
                err << "\nzumvo-server: the passwords differ; nothing was added\n";
                return 1;
            }
            err << "\n";
        }
    }
    try {
        TAccounts accounts(DatabasePath(dataDir));
        const int32_t id = accounts.AddMember(name, password, admin, Now());
        err << "zumvo-server: added " << (admin ? "administrator " : "member ") << name << " (id "
            << id << ")\n";
        return 0;
    } catch (const std::exception& e) {
        err << "zumvo-server: " << e.what() << "\n";
        return 1;
    }
}

int RunUserUnban(const std::string& dataDir, const std::string& name, std::ostream& err) {
    try {
        TAccounts accounts(DatabasePath(dataDir));
        if (!accounts.Unban(name)) {
            err << "zumvo-server: " << name << " is not banned\n";
            return 1;
        }
        err << "zumvo-server: " << name << " may log on again\n";
        return 0;
    } catch (const std::exception& e) {
        err << "zumvo-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace kep::server
