#include "driver/foundation/text_file.h"

bool readPart(std::FILE* file, std::string& part, int maxChars) {
  part.clear();
  for (int c; static_cast<int>(part.size()) < maxChars && (c = std::fgetc(file)) != EOF;) {
    part += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !part.empty();
}

bool writeText(std::FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

std::optional<std::string> readWholeFile(const std::string& path) {
  File file = openFile(path, "rb");
  if (!file) return std::nullopt;
  std::string text;
  char block[8192];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, file.get())) > 0;) text.append(block, n);
  if (std::ferror(file.get())) return std::nullopt;
  return text;
}
