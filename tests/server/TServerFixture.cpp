/*
 * Runs a server inside the test process on a temporary data folder and brings clients as far as
 * the lobby. The constructor only fills in FOptions, so a test can still change them or add
 * members before StartServer builds the service from them. Connect, Guest and Member need a
 * started server, because they ask it for its port.
 */
#include "TServerFixture.h"

#include "PlayedHosts.h"

#include "protocol/uKepCodes.h"
#include "server/uAccounts.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace kep::test {

TTempDir::TTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zumvo-server-test-XXXXXX").string();
    // mkdtemp creates the folder and writes its unique name over the X's in place, so pattern
    // holds the real path only after this call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    FPath = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which would end the
    // program if it escaped a destructor.
    std::filesystem::remove_all(FPath, ignored);
}

TServerTest::TServerTest() {
    // Port 0 lets the system pick a free port; Connect reads the chosen one back from the server.
    FOptions.GamePort = 0;
    FOptions.WebPort = 0;
    FOptions.DataDir = FData.Path();
    FOptions.HashCost = server::THashCost::Minimal;
    FOptions.LogLevel = server::TLogLevel::Warning;
    FOptions.Core.Timings = {100, 3000, 3000, 150, 150, 3};
    FOptions.Core.Seed = 7;
    FOptions.Net.TickMs = 20;
    // Clients "from" another host are named so by the service; see TTestClient.
    FOptions.Net.PeerNamer = TPlayedHosts::Namer();
    FOptions.Web.PeerNamer = TPlayedHosts::Namer();
}

void TServerTest::TearDown() {
    // The service is stopped and destroyed here, before FData's destructor removes the folder it
    // works in.
    if (FServer) FServer->Stop();
    FServer.reset();
}

void TServerTest::StartServer() {
    FServer = std::make_unique<server::TZumvoServer>(FOptions);
    FServer->Start();
}

void TServerTest::AddMember(const std::string& name, const std::string& password, bool admin) {
    std::filesystem::create_directories(FData.Path());
    server::TAccounts accounts(FData.Path() + "/accounts.db", server::THashCost::Minimal);
    accounts.AddMember(name, password, admin, 46000.0);
}

std::unique_ptr<TTestClient> TServerTest::Connect(const std::string& from) {
    return std::make_unique<TTestClient>(FServer->GamePort(), from);
}

std::unique_ptr<TTestClient> TServerTest::Guest(const std::string& name) {
    auto client = Connect();
    client->Logon(name, "", kLogonGuest);
    // Waits for the client's own entry into room 0; without the UserId check, another user's
    // arrival would end the wait too early.
    if (!client->WaitFor([&](const TGot& g) {
            return g.Code() == scUserEntered && g.Header.UserId == client->Id() &&
                   g.Header.RoomId == 0;
        }))
        throw std::runtime_error(name + " did not arrive in the lobby");
    return client;
}

std::unique_ptr<TTestClient> TServerTest::Member(const std::string& name,
                                                 const std::string& password) {
    auto client = Connect();
    client->Logon(name, password, kLogonMember);
    if (!client->WaitFor([&](const TGot& g) {
            return g.Code() == scUserEntered && g.Header.UserId == client->Id() &&
                   g.Header.RoomId == 0;
        }))
        throw std::runtime_error(name + " did not arrive in the lobby");
    return client;
}

}  // namespace kep::test
