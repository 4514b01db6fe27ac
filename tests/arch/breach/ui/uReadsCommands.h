#pragma once
// A breach the layer check must catch: a window that reads commands.
#include "protocol/uKepCommand.h"
#include "protocol/uVocabulary.h"  // allowed: only the command headers are off limits
