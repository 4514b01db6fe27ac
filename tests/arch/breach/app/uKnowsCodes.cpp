// A breach the layer check must catch: the application that knows command codes.
#include "protocol/uKepCodes.h"
