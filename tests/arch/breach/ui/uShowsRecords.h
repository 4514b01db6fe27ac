#pragma once
// A breach the layer check must catch: a window that decodes a wire record itself.
#include "engine/uKepClientEngine.h"  // allowed: the engine's face
#include "protocol/uKepRecords.h"
