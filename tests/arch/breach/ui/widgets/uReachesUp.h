#pragma once
// A widget at the bottom including a view above it.
#include "ui/lobby/uLobbyView.h"
