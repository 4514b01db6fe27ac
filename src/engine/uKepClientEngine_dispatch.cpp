#include "engine/uKepClientEngine.h"

#include "protocol/uKepCodes.h"

namespace kep {

void TKepClient::Dispatch(TKepCommand& command) {
    switch (command.Code() & kCodeMask) {
    default:
        // Codes without a handler are passed over.
        break;
    }
}

} // namespace kep
