#include "queues/queue_name.h"

std::optional<QueueName> QueueName::from(std::string_view text) {
  // A NUL byte would end every path and command made from the name early.
  if (text == "." || text == ".." || text.size() > kQueueNameMax ||
      text.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
    return std::nullopt;
  return QueueName(text);
}
