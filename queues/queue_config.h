// The configuration file of one queue: <installDir>/<queue>/root/plovaConfig.
#pragma once

#include <string>

#include "queues/queue_name.h"

// The connection lines of the file for a device URI: "PRINTERHOST ..." and
// "PRINTERREMQ ..." (each with its newline) for lpd, socket and file URIs,
// "" for other schemes.
std::string connectionLines(const std::string& deviceUri);

// Writes the file for one queue; 1 when written, 0 when it cannot be created.
// No step of setup calls it: it is what a tool that sets queues up for the
// package would call to record a new queue.
int saveConfiguration(const QueueName& queueName, int printerType, int connectionKind,
                      const std::string& ppdName, const std::string& deviceUri);

// What raising a configuration file's version marker came to.
enum class ConfigRaise {
  Missing,     // no file to read: nothing is logged
  Updated,     // rewritten (also when it had no marker to raise)
  NotWritten,  // the rewritten file could not replace it: it stays as it was
};

// Raises the version marker of /opt/kwo/<queue>/root/plovaConfig, replacing
// the file whole (never in place), without logging.
ConfigRaise raiseConfigVersion(const QueueName& queueName);

// The log line of a raise.
void logConfigRaise(const QueueName& queueName, ConfigRaise raise);

// raiseConfigVersion and its log line. 1 when the file was processed, 0 when
// it is missing or cannot be read.
int processPrinterConfig(const QueueName& queueName);
