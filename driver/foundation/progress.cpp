#include "driver/foundation/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "driver/foundation/state.h"

namespace {

std::string shown;  // what the line shows now, empty when it is clear

// The display moves the cursor back and clears the line, which a terminal
// that declares itself dumb cannot do.
bool displayOn() {
  const char* term = std::getenv("TERM");
  const bool dumb = term != nullptr && std::string_view(term) == "dumb";
  return state.debugLevel <= 0 && !dumb && stderrIsTerminal();
}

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
