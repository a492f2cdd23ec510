#include "queues/queue_name.h"

std::optional<QueueName> QueueName::from(std::string_view text) {
  if (text == "." || text == ".." || text.size() > kQueueNameMax || text.find('/') != std::string_view::npos)
    return std::nullopt;
  return QueueName(text);
}
