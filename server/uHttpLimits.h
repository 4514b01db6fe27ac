#pragma once
// What the web side allows each client (uGuardedHttpServer); apart, so that the options
// need not see cpp-httplib.
#include "server/uPeerNamer.h"

namespace kep::server {

struct THttpLimits {
    int Threads = 16;  // requests served at once
    int MaxPerAddress = 4;  // connections in progress from one address
    int RequestDeadlineMs = 20000;  // headers, body and answer of one request together
    int HeadDeadlineMs = 5000;  // the request line and headers alone
    int KeepAliveMs = 2000;  // how long a connection may wait for its next request
    int MaxWaiting = 256;  // heads in progress over all addresses; past it the oldest go
    TPeerNamer PeerNamer;  // unset: peers are named by their IP address
};

}  // namespace kep::server
