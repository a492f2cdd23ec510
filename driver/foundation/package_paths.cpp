#include "driver/foundation/package_paths.h"

namespace {

struct Row {
  PackageFile file;
  const char* path;  // below the install directory unless it starts with '/'
};

constexpr Row kRows[] = {
    {PackageFile::Plova, "plova"},
    {PackageFile::InfoFile, "plovaInfo4.0"},
    {PackageFile::Filter, "bin/woxgsfilter"},
    {PackageFile::FilterLink, kFilterLink},
    {PackageFile::UninstallScript, "etc/UNINSTALLPLOVA"},
    {PackageFile::Setup, "bin/setup"},
    {PackageFile::Icon, "etc/plova4.0.png"},
    {PackageFile::Manifest, "PLOVAINST.CONF"},
    {PackageFile::EtcManifest, "etc/PLOVAINST.CONF"},
    {PackageFile::NetworkClient, "bin/nc"},
};

}  // namespace

std::string packageFilePath(PackageFile file, const std::string& installDir) {
  for (const Row& row : kRows) {
    if (row.file != file) continue;
    if (row.path[0] == '/') return row.path;
    return installDir + "/" + row.path;
  }
  return std::string();
}

std::string queueConfigPath(const std::string& queueName) {
  return std::string(kDefaultInstallDir) + "/" + queueName + "/root/plovaConfig";
}
