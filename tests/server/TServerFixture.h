#pragma once
// A whole service started in-process on 127.0.0.1 with free ports, a fresh data folder and
// short game states; test clients connect to it over real sockets.
#include "TTestClient.h"
#include "server/uZumvoServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kep::test {

// A folder under the system's temporary folder, removed with the object.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

class TServerTest : public ::testing::Test {
protected:
    TServerTest();
    void TearDown() override;

    void StartServer();
    void AddMember(const std::string& name, const std::string& password, bool admin = false);
    std::unique_ptr<TTestClient> Connect(const std::string& from = TTestClient::kThisHost);
    // Logged on and arrived in the lobby.
    std::unique_ptr<TTestClient> Guest(const std::string& name);
    std::unique_ptr<TTestClient> Member(const std::string& name, const std::string& password);

    TTempDir FData;
    server::TServerOptions FOptions;
    std::unique_ptr<server::TZumvoServer> FServer;
};

}  // namespace kep::test
