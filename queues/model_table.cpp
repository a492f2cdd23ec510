/*
 * Embeds models.tsv as a literal, parsed once on the first modelTable call into a static that
 * findModel scans in row order.
 */
#include "queues/model_table.h"

namespace {

constexpr const char kModelsTsv[] =
#include "models_tsv.inc"
    ;

}  // namespace

const std::vector<ModelRow>& modelTable() {
  static const std::vector<ModelRow> rows = parseModelRows(kModelsTsv);
  return rows;
}

const ModelRow* findModel(std::string_view text) {
  for (const ModelRow& row : modelTable())
    if (text.find(row.name) != std::string_view::npos) return &row;
  return nullptr;
}
