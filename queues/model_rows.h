// The text form of the model table (queues/models.tsv): one row a line, the
// model name, a tab, the model id. The program embeds the table; the PPD
// generator of the package reads the same file.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

struct ModelRow {
  std::string name;
  std::uint32_t id = 0;
};

// The rows of the table text in order; lines without a tab are passed over.
inline std::vector<ModelRow> parseModelRows(std::string_view tsv) {
  std::vector<ModelRow> rows;
  std::istringstream in{std::string(tsv)};
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    rows.push_back({line.substr(0, tab), static_cast<std::uint32_t>(std::strtoul(line.c_str() + tab + 1, nullptr, 10))});
  }
  return rows;
}
