// Checksums of file contents: whether a step changed a file, and whether a
// queue's PPD file is still the one an installation wrote.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A line a checksum leaves out, such as the date line of a file that is
// written anew on every run.
using IgnoredLine = bool (*)(std::string_view line);

// The SHA-256 of text as 64 lower-case hexadecimal digits.
std::string checksumOf(std::string_view text);

// The checksum of the file at path without the lines that ignored picks;
// none when the file cannot be read (a missing file included).
std::optional<std::string> fileChecksum(const std::string& path, IgnoredLine ignored = nullptr);
