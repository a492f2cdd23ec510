/*
 * Carries a queue's defaults into a new PPD file: getPpdDefaults collects each option's default
 * choice from the old file into an OptList, dropUnofferedDefaults removes entries the new file
 * cannot accept, and processNewPPD copies the new file, rewriting its default lines inside option
 * blocks through parseDefaultLine and findOption. The OptList is circular behind a dummy head, so
 * every walk starts at head->next and stops on coming back to the head.
 */
#include "queues/option_carry.h"

#include <algorithm>

#include "driver/foundation/account.h"
#include "driver/foundation/log.h"
#include "driver/foundation/state.h"
#include "driver/foundation/text.h"
#include "driver/foundation/text_file.h"
#include "queues/ppd_file.h"

namespace {
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
}  // namespace

int getPpdDefaults(const std::string& ppdPath, OptList* list, int& count) {
  const auto options = readPpdOptions(ppdPath, /*topLevelOnly=*/true);
  if (!options) {
    std::fputs(format(text(Msg::UnableToOpenPpd), ppdPath).c_str(), stderr);
    return -1;
  }
  int entries = 0;
  for (const PpdOption& option : *options) {
    for (const std::string& choice : option.choices) {
      // Only a choice equal to the default adds an entry, so an option whose default is not among
      // its choices adds none.
      if (choice != option.defaultChoice) continue;
      auto* entry = new OptList{};
      entry->keyword = option.keyword.substr(0, kOptionWordMax);
      entry->choice = choice.substr(0, kOptionWordMax);
      entry->index = ++entries;
      addOptList(list, entry);
    }
  }
  count = entries;
  return count;
}

std::optional<std::string> parseDefaultLine(std::string_view line, std::string& value) {
  constexpr std::string_view kDefault = "*Default";
  const std::size_t at = line.find(kDefault);
  // The match may stand anywhere in the line, not only at its start.
  if (contains(line, "*DefaultColorSep") || at == std::string_view::npos) return std::nullopt;
  std::size_t pos = at + kDefault.size();
  const std::size_t nameEnd = std::min(line.find_first_of(" :", pos), line.size());
  std::string name = "*" + std::string(line.substr(pos, nameEnd - pos));
  pos = nameEnd;
  // A blank before the colon ends the name there and keeps the colon: "*DefaultMediaType : Plain"
  // gives name "*MediaType" and value ":".
  if (pos < line.size() && line[pos] == ':') ++pos;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  // Tabs do not end the value: "A4\tx y" gives "A4\tx".
  const std::size_t valueEnd = std::min(line.find_first_of(" \n\r", pos), line.size());
  value = std::string(line.substr(pos, valueEnd - pos));
  return name;
}

OptList* findOption(OptList* list, std::string_view name) {
  if (list == nullptr || name.empty() || list->next == nullptr) return nullptr;
  // The first character is dropped whatever it is, so "xDuplex" also finds Duplex.
  const std::string_view keyword = name.substr(1);
  for (OptList* entry = list->next; entry != list; entry = entry->next)
    if (entry->keyword == keyword) return entry;
  return nullptr;
}

int processNewPPD(std::FILE* in, std::FILE* out, OptList* list, int optionCount) {
  logMsg(Msg::ProcessNewPpd, optionCount);
  // Lines are taken whole, however long: a line read in parts could have
  // its "*CloseUI" cut in two (the block would run on over the lines after
  // it) or leave the rest of a replaced default line behind as a line.
  bool inside = false;
  for (std::string line; readLine(in, line);) {
    // The line holding *OpenUI is itself inside and the *CloseUI line outside; "*JCLOpenUI" does
    // not contain "*OpenUI", so JCL blocks are not treated as blocks.
    const bool inBlock = inside ? !contains(line, "*CloseUI") : contains(line, "*OpenUI");
    inside = inBlock;
    std::string value;
    std::optional<std::string> name;
    if (inBlock && contains(line, "*Default")) name = parseDefaultLine(line, value);
    if (!name) {
      writeText(out, line);
      continue;
    }
    trimLineEnd(*name);
    if (state.debugLevel > 0) logMsg(Msg::ProcessNewPpdOption, *name);
    if (const OptList* entry = findOption(list, *name)) {
      logMsg(Msg::SettingNewOption, *name, entry->choice);
      // An empty collected choice leaves the line's own value.
      if (!entry->choice.empty()) value = entry->choice;
    }
    // The rebuilt line drops extra blanks, trailing text and a CR, and always ends in LF.
    writeText(out, format("*Default%s: %s\n", name->substr(std::min<std::size_t>(1, name->size())), value));
    std::fflush(out);
  }
  return 0;
}

bool dropUnofferedDefaults(const std::string& newPpd, OptList* list, PpdOptionsCache& cache) {
  const auto options = cache.options(newPpd);
  if (!options) return false;
  // The next link is saved first, since entry may be unlinked below.
  for (OptList* entry = list->next; entry != list;) {
    OptList* following = entry->next;
    const auto option = std::find_if(options->begin(), options->end(),
                                      [&](const PpdOption& o) { return o.keyword == entry->keyword; });
    // Entries whose keyword the new PPD lacks are kept.
    if (option != options->end() &&
        std::find(option->choices.begin(), option->choices.end(), entry->choice) == option->choices.end()) {
      logMsg(Msg::DefaultNotOffered, entry->keyword, option->defaultChoice, entry->choice);
      noteDroppedDefault(entry->keyword, entry->choice);
      removeOptList(entry);
    }
    entry = following;
  }
  return true;
}
