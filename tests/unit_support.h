// Helpers of the unit tests: a private temporary directory, small fixture
// files, a captured log, and a fixture that gives each test all three.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "discovery/shell.h"
#include "driver/foundation/state.h"

namespace unit_test {

// A directory of its own (mkdtemp), removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char templ[] = "/tmp/setup-unit.XXXXXX";
    if (::mkdtemp(templ) == nullptr) std::abort();
    path_ = templ;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Sends the log into a temporary file while alive; text() gives what came.
class CapturedLog {
 public:
  CapturedLog() : file_(std::tmpfile()) { state.logFile = file_; }
  ~CapturedLog() {
    state.logFile = nullptr;
    std::fclose(file_);
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  std::string text() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string all;
    for (int c; (c = std::fgetc(file_)) != EOF;) all += static_cast<char>(c);
    return all;
  }

 private:
  std::FILE* file_;
};

// Sends standard error (the descriptor, so every writer's lines) into a
// temporary file while alive; text() gives what came.
class CapturedStderr {
 public:
  CapturedStderr() : file_(std::tmpfile()), saved_(::dup(2)) {
    std::fflush(stderr);
    ::dup2(::fileno(file_), 2);
  }
  ~CapturedStderr() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    std::fclose(file_);
  }
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;
  std::string text() const {
    std::fflush(stderr);
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = ::pread(::fileno(file_), buffer, sizeof buffer, static_cast<off_t>(all.size()))) > 0;)
      all.append(buffer, static_cast<std::size_t>(n));
    return all;
  }

 private:
  std::FILE* file_;
  int saved_;
};

// Stands in for the shell while alive: records every command and answers
// with status (0 unless set).
class RecordingShell : public ShellStandIn {
 public:
  RecordingShell() { setShellStandIn(this); }
  ~RecordingShell() override { setShellStandIn(nullptr); }
  RecordingShell(const RecordingShell&) = delete;
  RecordingShell& operator=(const RecordingShell&) = delete;
  int run(const std::string& command) override {
    commands.push_back(command);
    return status;
  }
  std::vector<std::string> commands;
  int status = 0;
};

}  // namespace unit_test

// Whether text holds part, with both shown when not.
inline ::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << part << "\" is not in:\n" << text;
}

// Changes into a directory for one scope and back again.
class WorkingDir {
 public:
  explicit WorkingDir(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  WorkingDir(const WorkingDir&) = delete;
  WorkingDir& operator=(const WorkingDir&) = delete;
  ~WorkingDir() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }

 private:
  std::filesystem::path old_;
};

// A fresh directory from mkdtemp, removed with everything in it at the end;
// the process state is cleared, and the log goes to a temporary file.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clearState();
    temp_.emplace();
    log_.emplace();
    dir_ = temp_->path();
  }
  void TearDown() override {
    log_.reset();
    temp_.reset();
    clearState();
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Everything logged so far.
  std::string logged() const { return log_->text(); }

  static std::string read(const std::string& file) { return unit_test::readFile(file); }
  static void write(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  static unsigned modeOf(const std::string& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFFu;
  }

  std::string dir_;

 private:
  std::optional<unit_test::TempDir> temp_;
  std::optional<unit_test::CapturedLog> log_;
};
