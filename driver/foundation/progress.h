// A one-line progress display on standard error while a long step runs
// (the scheduler probes, the PPD copy, each queue of the update), cleared
// when the step ends. Only on a terminal that can clear a line: when standard
// error is a file or a pipe, when TERM is "dumb", and while trace lines go to
// it (-D), nothing is written.
#pragma once

#include <string>
#include <string_view>

// Whether standard error is a terminal: the progress display and the summary
// at the end of a run are shown only then.
bool stderrIsTerminal();

// Shows text for as long as it lives; the display it replaced comes back
// when it ends, or the line is cleared.
class Progress {
 public:
  explicit Progress(std::string_view text);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

 private:
  std::string previous_;
};
