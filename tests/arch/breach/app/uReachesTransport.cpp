// A breach the layer check must catch: the application that reaches past the engine's face
// to its transport.
#include "engine/uKepTransport.h"
