// Console output of the restorer: one message at a time, optionally aligned on its row.
#pragma once

#include <cstdint>
#include <string>

namespace tarnil {

enum : std::uint8_t { taLeft = 0, taRight = 1, taCenter = 2 };

class ConsoleOut {
public:
  // Takes the terminal's size and discards typed-ahead input.
  ConsoleOut();
  // Sets the text attributes back to the terminal's defaults.
  ~ConsoleOut();
  ConsoleOut(const ConsoleOut&) = delete;
  ConsoleOut& operator=(const ConsoleOut&) = delete;

  void SetTitle(const std::string& title);
  // Writes one message; alignment 1 puts it against the right edge, 2 centres it; with the
  // new-line flag a line break follows, otherwise the output is flushed.
  void WriteText(const std::string& text, std::uint8_t alignment, bool newLine);
  void MoveCursorTo(std::uint8_t column, int row);
  int GetCursorRow() const;

  // The column an aligned message starts at, computed on bytes as a byte.
  static std::uint8_t AlignedColumn(std::uint16_t screenWidth, std::size_t length, std::uint8_t alignment);

private:
  std::uint16_t width_ = 80;
  std::uint16_t height_ = 25;
  std::uint8_t column_ = 0;
  std::string text_;
};

}  // namespace tarnil
