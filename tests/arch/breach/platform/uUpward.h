#include "engine/uKepClientEngine.h"
