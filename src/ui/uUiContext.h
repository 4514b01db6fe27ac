#pragma once
// What every window is built with: the program-wide objects, passed by reference (no
// globals), so a test builds any window over a real engine, a store in a temporary folder
// and its own prompts.
namespace kep {
class TKepClient;
class TUserProfile;
class TSounds;
class TClock;
}  // namespace kep

namespace kep::ui {

class TPrompts;
class TLook;

struct TUiContext {
    TKepClient& Engine;
    TUserProfile& Profile;
    TSounds& Sounds;
    TPrompts& Prompts;
    TLook& Look;  // the designed look and the loaded skin's pictures
    TClock& Clock;  // the engine's clock: connection time, typing time, pauses
};

}  // namespace kep::ui
