#include "record/run_record.h"

#include "discovery/replacement.h"
#include "record/json.h"

namespace {

Json defaultsJson(const Defaults& defaults) {
  Json object = Json::object();
  for (const auto& [option, choice] : defaults) object[option] = choice;
  return object;
}

Json queueJson(const QueueAccount& queue) {
  return Json{{"name", queue.name},
              {"ppd", queue.ppd},
              {"oldModel", queue.oldModel},
              {"oldVersion", queue.oldVersion},
              {"newPpd", textOrNull(queue.newPpd)},
              {"carried", defaultsJson(queue.carried)},
              {"dropped", defaultsJson(queue.dropped)},
              {"backup", textOrNull(queue.backup)},
              {"outcome", outcomeName(queue.outcome)}};
}

// The record but its queues, which take their place in the list "queues".
ListedJson recordDocument(const RunAccount& run) {
  Json record{{"package", "Plova"},
              {"version", "4.0-0"},
              {"program", run.program},
              {"mode", run.mode},
              {"started", run.started},
              {"ended", run.ended},
              {"scheduler", textOrNull(run.scheduler)},
              {"cupsVersion", run.cupsVersion ? Json(*run.cupsVersion) : Json(nullptr)},
              {"installDir", run.installDir},
              {"completed", run.completed()},
              {"stopReason", textOrNull(run.stopReason)},
              {"filesInstalled", run.filesInstalled},
              {"failures", run.failures},
              {"queues", nullptr},
              {"queuesDeleted", run.queuesDeleted},
              {"filesRemoved", run.filesRemoved}};
  return ListedJson(std::move(record), "queues");
}

}  // namespace

std::string runRecordText(const RunAccount& run) {
  ListedJson document = recordDocument(run);
  std::string text = document.head();
  for (const QueueAccount& queue : run.queues) text += document.entry(queueJson(queue));
  return text + document.tail();
}

bool writeRunRecord(const RunAccount& run, const std::string& path) {
  // The previous record is copied, not moved, to ".1": a reader of path
  // always finds a whole record there. Only a regular file is copied, never
  // what a link planted at its name points to.
  // Written as it is made: the queues of a large print server never stand
  // in memory as one text.
  if (attributesOf(path)) copyRecordFile(path, path + ".1");
  return writeRecordFile(path, recordDocument(run), run.queues, queueJson);
}
