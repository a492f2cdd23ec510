#include "driver/foundation/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "driver/foundation/state.h"

namespace {

std::string shown;  // what the line shows now, empty when it is clear

bool displayOn() { return state.debugLevel <= 0 && stderrIsTerminal(); }

// Text cut to the terminal's width: a line that wraps could not be cleared.
std::string fitted(std::string text) {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && text.size() >= size.ws_col)
    text.resize(size.ws_col - 1u);
  return text;
}

// Redraws the line with text (or clears it). The cursor goes back to the
// line's start, so that whatever a command writes replaces the display.
void draw(const std::string& text) {
  if (!displayOn() || text == shown) return;
  shown = text;
  std::fputs(("\r\033[K" + fitted(text) + "\r").c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

Progress::Progress(std::string_view text) : previous_(shown) { draw(std::string(text)); }

Progress::~Progress() { draw(previous_); }
