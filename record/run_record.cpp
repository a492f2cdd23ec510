#include "record/run_record.h"

#include "discovery/replacement.h"
#include "driver/foundation/text_file.h"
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

}  // namespace

std::string runRecordText(const RunAccount& run) {
  Json queues = Json::array();
  for (const QueueAccount& queue : run.queues) queues.push_back(queueJson(queue));
  const Json record{{"package", "Plova"},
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
                    {"queues", queues},
                    {"queuesDeleted", run.queuesDeleted},
                    {"filesRemoved", run.filesRemoved}};
  return jsonText(record);
}

bool writeRunRecord(const RunAccount& run, const std::string& path) {
  // The previous record is copied, not moved, to ".1": a reader of path
  // always finds a whole record there. Only a regular file is copied, never
  // what a link planted at its name points to.
  if (attributesOf(path))
    if (const auto previous = readWholeFile(path)) writeRecordFile(path + ".1", *previous);
  return writeRecordFile(path, runRecordText(run));
}
