#pragma once
// A shared piece at the bottom including the frame on top.
#include "ui/main/uMain.h"
