#pragma once
// A view including a sibling view.
#include "ui/chat/uChatPane.h"
