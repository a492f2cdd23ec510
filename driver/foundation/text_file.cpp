/*
 * Reads stdio files in bounded parts or whole lines and writes text. readLine joins readPart's
 * parts until one ends in a newline, and readWholeFile checks the opened descriptor before
 * readToEnd drains it.
 */
#include "driver/foundation/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "driver/foundation/file_system.h"

bool readPart(std::FILE* file, std::string& part, int maxChars) {
  part.clear();
  // The length is checked before fgetc, so no byte is lost between calls: a 300-byte line plus its
  // newline gives parts of 255 and 46.
  for (int c; static_cast<int>(part.size()) < maxChars && (c = std::fgetc(file)) != EOF;) {
    part += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !part.empty();
}

bool readLine(std::FILE* file, std::string& line) {
  line.clear();
  for (std::string part; readPart(file, part);) {
    line += part;
    if (part.back() == '\n') break;
  }
  return !line.empty();
}

bool writeText(std::FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

std::optional<std::string> readToEnd(int fd) {
  std::string text;
  char block[8192];
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    text.append(block, static_cast<std::size_t>(n));
  }
  return text;
}

std::optional<std::string> readWholeFile(const std::string& path) {
  // O_NONBLOCK keeps open from waiting on a FIFO, and O_NOFOLLOW makes open fail on a link.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return readToEnd(fd.get());
}
