#pragma once
// How the test game peer answers a logon request: a refusal's error, silence, or a reply
// for the name and account kind that were asked for.
#include "TestPeer.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"

#include <span>
#include <string>

namespace kep::test {

inline TLogonRequest LogonRequestOf(const TReceived& received) {
    return TLogonRequest::Decode(std::span(received.Bytes).subspan(kHeaderSize));
}

// True when the request was answered with the refusal or is to go unanswered.
inline bool RefuseOrIgnore(TTestPeer& peer, const std::string& refusal, bool silent) {
    if (!refusal.empty()) {
        TKepCommandHeader h;
        h.Code = scError;
        peer.SendCommand(h, TServerTextRecord{refusal}.Encode());
        return true;
    }
    return silent;
}

inline TLogonReplyRecord LogonReplyFor(const TLogonRequest& request,
                                       const std::string& staffMessage) {
    TLogonReplyRecord reply;
    reply.UserId = 7;
    reply.AccountType = request.AccountKind;
    reply.UserName = request.UserName;
    reply.StaffMessage = staffMessage;
    return reply;
}

}  // namespace kep::test
