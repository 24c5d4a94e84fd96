// The console of a terminal program. Titles, cursor moves and attributes are escape sequences
// sent only when standard output is a terminal, so redirected output holds just the text.
// Text is UTF-8, so the conversion to the console's code page is the identity.
#pragma once

#include <string>

namespace platform {

bool StdOutIsTerminal();
// Columns and rows of the terminal; 80 x 25 when standard output is no terminal.
void ConsoleScreenSize(int& width, int& height);
void ConsoleSetTitle(const std::string& title);
// Moves the cursor to a 1-based column and row.
void ConsoleMoveCursor(int column, int row);
// The 1-based row of the cursor as the terminal reports it; 1 when it cannot be asked.
int ConsoleCursorRow();
// Sets the text attributes back to the terminal's defaults.
void ConsoleResetAttributes();
// Discards input typed ahead on a terminal.
void ConsoleFlushInput();
void ConsoleWrite(const std::string& text);
void ConsoleFlush();
// The character-set step of console output; the identity for UTF-8 text.
std::string CharToOem(const std::string& text);

}  // namespace platform
