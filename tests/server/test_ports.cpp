// A port another service holds stops the start, so that whoever starts a second service
// learns of it instead of sharing the port with the first.
#include "TServerFixture.h"

#include <gtest/gtest.h>

namespace kep::test {
namespace {

class PortsTest : public TServerTest {};

TEST_F(PortsTest, TakenPortsStopTheStart) {
    StartServer();
    for (const bool web : {true, false}) {
        TTempDir data;
        server::TServerOptions options = FOptions;
        options.DataDir = data.Path();
        (web ? options.WebPort : options.GamePort) = web ? FServer->WebPort() : FServer->GamePort();
        server::TZumvoServer second(options);
        try {
            second.Start();
            ADD_FAILURE() << (web ? "web" : "game") << " port shared with the first service";
        } catch (const std::exception& e) {
            const std::string port = std::to_string(web ? FServer->WebPort() : FServer->GamePort());
            EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + port), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace kep::test
