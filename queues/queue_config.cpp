#include "queues/queue_config.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include "discovery/replacement.h"
#include "driver/foundation/log.h"
#include "driver/foundation/package_paths.h"
#include "driver/foundation/state.h"
#include "driver/foundation/text_file.h"

namespace {

constexpr std::size_t kConnectionValueMax = 79;

// The host runs up to the first of stops; the remote queue is what follows
// that character.
std::string hostAndQueue(const std::string& rest, const char* stops) {
  std::size_t start = rest.find_first_not_of('/');
  if (start == std::string::npos) start = rest.size();
  const std::size_t stop = rest.find_first_of(stops, start);
  const std::string host = rest.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
  const std::string queue = stop == std::string::npos ? "" : rest.substr(stop + 1);
  return format("PRINTERHOST %s\nPRINTERREMQ %s\n", host.substr(0, kConnectionValueMax),
                queue.substr(0, kConnectionValueMax));
}

// Root's owner and group for a configuration file written anew; this
// process's own when the system has no user root.
FileAttributes rootsConfigAttributes() {
  FileAttributes attributes = attributesOfNew();
  if (const passwd* root = ::getpwnam("root")) {
    attributes.owner = root->pw_uid;
    attributes.group = root->pw_gid;
  }
  attributes.mode = 0755;
  return attributes;
}

// Opens the configuration file for reading only when it is a plain file of
// its own: a link planted at its name (its directory may belong to anyone
// from the time the install directory was world-writable) is not followed.
File openConfigToRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  File file(::fdopen(fd, "r"));
  if (!file) ::close(fd);
  return file;
}

}  // namespace

std::string connectionLines(const std::string& deviceUri) {
  std::size_t at;
  if ((at = deviceUri.find("lpd:")) != std::string::npos) return hostAndQueue(deviceUri.substr(at + 4), "/");
  if ((at = deviceUri.find("socket:")) != std::string::npos) return hostAndQueue(deviceUri.substr(at + 7), "/:");
  if ((at = deviceUri.find("file:")) != std::string::npos)
    return format("PRINTERHOST   \nPRINTERREMQ %s\n", deviceUri.substr(at + 5).substr(0, kConnectionValueMax));
  return "";
}

int saveConfiguration(const QueueName& queueName, int printerType, int connectionKind,
                      const std::string& ppdName, const std::string& deviceUri) {
  const std::string path = state.installDir + "/" + queueName.str() + "/root/plovaConfig";
  if (state.debugLevel > 0)
    std::fputs(format("saveConfiguration(%s, %d, %d, %s, %s)\n", queueName, printerType, connectionKind, ppdName,
                      deviceUri)
                   .c_str(),
               stderr);
  const std::string ppdFile = state.cupsBaseDir == "/"
                                  ? format("PPDFILE      /etc/cups/ppd/%s.ppd\n", queueName)
                                  : format("PPDFILE      %s/etc/cups/ppd/%s.ppd\n", state.cupsBaseDir, queueName);
  const std::string content = "%%PLOVA_CONFIGURATION_FILE\n%%PLOVA_VERSION_3.0\n$$$WOXSTARTPRINT\n" +
                              format("VERSION     %d\n", 520448) + format("PRINTERNAME %s\n", queueName) +
                              format("PRINTERTYPE %d\n", printerType) + format("PRINTERCNCT %d\n", connectionKind) +
                              connectionLines(deviceUri) + "USERNAME    root\n" +
                              format("USERDIR      %s\n", state.installDir) + "TMPDIR       /tmp\n" + ppdFile +
                              format("PPDORGFILE   %s/%s\n", state.packagePpdDir, ppdName) + "$$$WOXSTOPPRINT\n";
  // Written anew and renamed into place, never through what stands there.
  if (!replaceFile(path, content, rootsConfigAttributes())) {
    logMsg(Msg::CannotCreateConfig, path);
    return 0;
  }
  logMsg(Msg::SavedConfig, path);
  return 1;
}

ConfigRaise raiseConfigVersion(const QueueName& queueName) {
  const std::string path = queueConfigPath(queueName);
  // Only a plain file is rewritten, beside itself, and it keeps its owner,
  // group and mode.
  const std::optional<FileAttributes> attributes = attributesOf(path);
  File in = attributes ? openConfigToRead(path) : nullptr;
  if (!in) return ConfigRaise::Missing;
  std::string rewritten;
  for (std::string line; readPart(in.get(), line);)
    rewritten += line.find("%%PLOVA_VERSION_1.0") != std::string::npos ? "%%PLOVA_VERSION_3.0\n" : line;
  const bool read = !std::ferror(in.get());
  in.reset();
  return read && replaceFile(path, rewritten, *attributes) ? ConfigRaise::Updated : ConfigRaise::NotWritten;
}

void logConfigRaise(const QueueName& queueName, ConfigRaise raise) {
  if (raise == ConfigRaise::Missing) return;
  logMsg(raise == ConfigRaise::Updated ? Msg::ConfigUpdated : Msg::ConfigCopyBackFailed, queueName);
}

int processPrinterConfig(const QueueName& queueName) {
  const ConfigRaise raise = raiseConfigVersion(queueName);
  logConfigRaise(queueName, raise);
  return raise == ConfigRaise::Missing ? 0 : 1;
}
