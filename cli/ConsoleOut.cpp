/*
 * Writes the restorer's messages to the terminal through the platform console calls. The
 * constructor records the screen size that right and centre alignment measure against. WriteText
 * converts each message and places it on the cursor's current row. The destructor restores the
 * terminal's text attributes.
 */
#include "ConsoleOut.h"

#include "platform/Console.h"

namespace tarnil {

ConsoleOut::ConsoleOut() {
  platform::ConsoleFlushInput();
  int width = 80;
  int height = 25;
  // The size is read by reference into 80 x 25, so those values stay if the call leaves them
  // untouched; both are narrowed to 16 bits.
  platform::ConsoleScreenSize(width, height);
  width_ = static_cast<std::uint16_t>(width);
  height_ = static_cast<std::uint16_t>(height);
}

ConsoleOut::~ConsoleOut() {
  platform::ConsoleResetAttributes();
  platform::ConsoleFlush();
}

void ConsoleOut::SetTitle(const std::string& title) { platform::ConsoleSetTitle(title); }

// Example: width 80 and a 20-byte text give column 60 when right-aligned and 30 when centred; left
// alignment gives 0.
std::uint8_t ConsoleOut::AlignedColumn(std::uint16_t screenWidth, std::size_t length, std::uint8_t alignment) {
  if (alignment == taRight) return static_cast<std::uint8_t>((screenWidth & 0xFF) - length);
  if (alignment == taCenter)
    return static_cast<std::uint8_t>((static_cast<long long>(screenWidth) - static_cast<long long>(length)) / 2);
  return 0;
}

void ConsoleOut::WriteText(const std::string& text, std::uint8_t alignment, bool newLine) {
  text_ = text;
  if (text_.empty()) return;
  // Alignment measures the text after this conversion, in bytes.
  text_ = platform::CharToOem(text_);
  if (alignment != taLeft) {
    column_ = AlignedColumn(width_, text_.size(), alignment);
    MoveCursorTo(column_, GetCursorRow());
  }
  platform::ConsoleWrite(text_);
  if (newLine)
    platform::ConsoleWrite("\n");
  else
    platform::ConsoleFlush();
}

void ConsoleOut::MoveCursorTo(std::uint8_t column, int row) { platform::ConsoleMoveCursor(column, row); }

int ConsoleOut::GetCursorRow() const { return platform::ConsoleCursorRow(); }

}  // namespace tarnil
