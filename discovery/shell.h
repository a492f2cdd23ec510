// The one place that runs shell commands, and quotes data for them.
#pragma once

#include <string>
#include <string_view>

// Runs command with /bin/sh (system) and returns the raw wait status, so an
// exit code of 1 shows as 256. Standard output and error are flushed first so
// the command's output cannot overtake ours.
int runShell(const std::string& command);

// What runShell hands its commands to instead of the system's shell while
// one is set: tests set a stand-in that records what the code asked for.
class ShellStandIn {
 public:
  virtual ~ShellStandIn() = default;
  virtual int run(const std::string& command) = 0;
};

// Sets the stand-in (nullptr: the system's shell again).
void setShellStandIn(ShellStandIn* standIn);

// The text unchanged when the shell reads it as one plain word (letters,
// digits and _ @ % + = : , . / -); otherwise the text in single quotes, with
// embedded single quotes escaped. Every command built from data quotes its
// data through this.
std::string shellWord(std::string_view text);
