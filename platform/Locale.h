// The user's number conventions for texts that people read (status bar, dialogs, byte counts).
// File formats never use these: they keep the full stop.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The decimal separator of the process's numeric locale, as the program set it with setlocale
// (the "C" locale's full stop until then), unless a test fixed another one. Usually one
// character; some locales use a multi-byte one.
std::string DecimalSeparator();

// Fixes the separator that DecimalSeparator gives, whatever the locale says (for tests).
void SetDecimalSeparator(std::string separator);
// Goes back to the process's locale.
void ResetDecimalSeparator();

}  // namespace platform
