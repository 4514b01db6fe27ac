#pragma once
// A blocking game client for tests: sends commands with its own distinct stamps, keeps every
// command the server sends, and waits for the ones a test asks for.
#include "platform/uTcpClient.h"
#include "protocol/uKepCommand.h"
#include "protocol/uKepRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kep::test {

struct TGot {
    TKepCommandHeader Header;
    std::vector<uint8_t> Payload;
    uint8_t Code() const { return Header.Code; }
};

// A second host for the limits that count per address, played from 127.0.0.1.
constexpr const char* kOtherHost = "other-host";

class TTestClient {
public:
    static constexpr const char* kThisHost = "127.0.0.1";
    // Always over 127.0.0.1; from names the host the service sees (TPlayedHosts): another
    // name plays a second host.
    explicit TTestClient(uint16_t port, const std::string& from = kThisHost);
    ~TTestClient();
    TTestClient(const TTestClient&) = delete;
    TTestClient& operator=(const TTestClient&) = delete;

    // Returns the stamp it used.
    double Send(uint8_t code, uint8_t sub = 0, int32_t roomId = -1, int32_t value = 0,
                std::span<const uint8_t> payload = {}, int32_t userId = 0);
    void SendWithStamp(double stamp, uint8_t code, uint8_t sub, int32_t roomId, int32_t value,
                       std::span<const uint8_t> payload);
    void SendRaw(std::span<const uint8_t> bytes);

    // The first command not yet taken that matches; nullopt after the time-out.
    std::optional<TGot> WaitFor(const std::function<bool(const TGot&)>& match,
                                int timeoutMs = 5000);
    std::optional<TGot> WaitForCode(uint8_t code, int timeoutMs = 5000);
    // A chat line whose text contains the given part.
    std::optional<TGot> WaitForChat(const std::string& part, int timeoutMs = 5000);
    // The text of the next scError.
    std::string WaitForError(int timeoutMs = 5000);
    bool WaitConfirmed(double stamp, int timeoutMs = 5000);
    // Reads whatever arrives for this long; the commands stay for later waits.
    void Pump(int ms);
    // Commands not yet taken with this code (after what has arrived so far).
    std::size_t CountPending(uint8_t code) const;
    std::size_t ConfirmationsFor(double stamp) const;
    // True when the server closed the connection within the time.
    bool WaitClosed(int timeoutMs = 5000);

    // Logon that expects success; throws std::runtime_error with the server's text otherwise.
    TLogonReplyRecord Logon(const std::string& name, const std::string& password, uint8_t kind);
    // Joins and waits for the own arrival.
    bool Join(int32_t roomId);
    double Chat(uint8_t kind, const std::string& text, int32_t roomId,
                const std::string& recipient = "");
    double NameRequest(uint8_t code, const std::string& name, int32_t roomId = -1);

    int32_t Id() const { return FId; }
    const std::string& Name() const { return FName; }

private:
    bool ReadSome(int timeoutMs);

    uint16_t FPlayedPort = 0;
    TTcpClient FTcp;
    TReceiveBuffer FBuffer;
    std::vector<TGot> FPending;
    std::vector<uint64_t> FConfirmed;
    bool FClosed = false;
    int32_t FId = 0;
    std::string FName;
};

}  // namespace kep::test
