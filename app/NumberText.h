// The number texts of the desktop program's status bar and dialogs: those of the platform layer.
#pragma once

#include "platform/NumberText.h"

namespace app {

using platform::FormatFixed;
using platform::FormatGeneral;
using platform::FormatInt;

}  // namespace app
