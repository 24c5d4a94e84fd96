/*
 * Queries and controls a POSIX terminal through isatty, ioctl, termios and poll. Every escape
 * sequence is written only when standard output is a terminal. Asking for the cursor row also
 * needs standard input to be a terminal, because the answer arrives there.
 */
#include "Console.h"

#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

bool StdOutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

void ConsoleScreenSize(int& width, int& height) {
  width = 80;
  height = 25;
  struct winsize ws {};
  // A terminal that reports 0 columns keeps the 80 x 25 defaults.
  if (StdOutIsTerminal() && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
    width = ws.ws_col;
    height = ws.ws_row;
  }
}

void ConsoleSetTitle(const std::string& title) {
  if (!StdOutIsTerminal()) return;
  // ESC ] 0 ; text BEL sets the window title.
  std::fputs(("\033]0;" + title + "\007").c_str(), stdout);
  std::fflush(stdout);
}

void ConsoleMoveCursor(int column, int row) {
  if (!StdOutIsTerminal()) return;
  // The sequence takes the row first; values below 1 are raised to 1.
  std::fprintf(stdout, "\033[%d;%dH", row < 1 ? 1 : row, column < 1 ? 1 : column);
  std::fflush(stdout);
}

int ConsoleCursorRow() {
  if (!StdOutIsTerminal() || ::isatty(STDIN_FILENO) != 1) return 1;
  struct termios saved {};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  struct termios raw = saved;
  // Canonical mode is turned off so the answer can be read without Enter, and echo is turned off
  // so it is not shown.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  std::fputs("\033[6n", stdout);
  std::fflush(stdout);
  // The answer is "ESC [ row ; column R"; wait briefly for it.
  std::string answer;
  struct pollfd pfd {STDIN_FILENO, POLLIN, 0};
  // The loop reads at most 32 bytes, and gives up when no byte arrives within 100 ms.
  while (answer.size() < 32 && ::poll(&pfd, 1, 100) > 0) {
    char c = 0;
    if (::read(STDIN_FILENO, &c, 1) != 1) break;
    answer += c;
    if (c == 'R') break;
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  const auto bracket = answer.find('[');
  if (bracket == std::string::npos) return 1;
  // atoi stops at ';', so "ESC[12;5R" gives 12.
  const int row = std::atoi(answer.c_str() + bracket + 1);
  return row > 0 ? row : 1;
}

void ConsoleResetAttributes() {
  if (!StdOutIsTerminal()) return;
  std::fputs("\033[0m", stdout);
  std::fflush(stdout);
}

void ConsoleFlushInput() {
  if (::isatty(STDIN_FILENO) == 1) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

void ConsoleWrite(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void ConsoleFlush() { std::fflush(stdout); }

std::string CharToOem(const std::string& text) { return text; }

}  // namespace platform
