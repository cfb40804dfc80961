#pragma once

// The screens' state container lives with the UI kit (widgets read it too).
#include "widgets/common/UiContext.h"
