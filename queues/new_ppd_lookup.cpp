/*
 * Caches PPD lookups per directory: a directory is listed on its first lookup, and each file's
 * model is read only when a lookup first reaches its position. Later lookups replay those results
 * in listing order, complaints for unopened files included, so they answer as a fresh walk would.
 */
#include "queues/new_ppd_lookup.h"

#include <cstdio>

#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"
#include "driver/foundation/package_paths.h"
#include "queues/ppd_file.h"
#include "queues/queue_scan.h"

PpdModel getPpdModel(const std::string& path) {
  PpdModel found;
  CupsTextFile file(path);
  found.opened = file.isOpen();
  for (std::string line; !found.model && file.readLine(line);) found.model = parseModelName(line, found.type, found.id);
  return found;
}

const NewPpdLookup::Candidate& NewPpdLookup::candidate(const std::string& dir, Directory& directory,
                                                       std::size_t i) {
  // read grows one entry per step in listing order, so i reaches its size only when this walk goes
  // one file further than any walk before it.
  if (i == directory.read.size()) {
    const std::string path = dir + "/" + (*directory.names)[i];
    directory.read.push_back({path, getPpdModel(path)});
  }
  return directory.read[i];
}

int NewPpdLookup::getPpdFromDir(const std::string& dir, const PList& printer, std::string& out) {
  logMsg(Msg::GettingPpdFromDir, dir);
  auto [at, first] = directories_.try_emplace(dir);
  Directory& directory = at->second;
  // A failed listing leaves names empty, so the directory is never listed again and each lookup of
  // it returns 0.
  if (first) directory.names = listEntries(dir);
  if (!directory.names) return 0;
  for (std::size_t i = 0; i < directory.names->size(); ++i) {
    const Candidate& file = candidate(dir, directory, i);
    const PpdModel& found = file.found;
    if (!found.opened) {
      std::fputs(format(text(Msg::UnableToOpen), file.path).c_str(), stderr);
      continue;
    }
    if (found.model && found.model->compare(0, printer.model.size(), printer.model) == 0 &&
        found.id == printer.modelId && found.type == printer.pdlType) {
      out = file.path;
      return 1;
    }
  }
  return 0;
}

int NewPpdLookup::findNewPpd(const std::string& searchDir, const PList& printer, std::string& out) {
  return getPpdFromDir(searchDir, printer, out) || getPpdFromDir(kUnpackedPpdDir, printer, out);
}
