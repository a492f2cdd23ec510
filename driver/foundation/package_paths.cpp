/*
 * Maps each package file to its path and recognises directories of the system. Relative rows are
 * joined to the install directory, and rows starting with '/' are used as they stand. Both
 * directory checks compare two normal forms, one as written and one with links resolved, and
 * either match is enough.
 */
#include "driver/foundation/package_paths.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace {

struct Row {
  PackageFile file;
  // Takes FilterLink's absolute path unchanged.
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

// Directories of the system that hold what is not the package's.
constexpr std::array<std::string_view, 51> kSystemDirectories = {
    "/",          "/bin",           "/boot",          "/dev",           "/etc",           "/etc/cups",
    "/home",      "/lib",           "/lib32",         "/lib64",         "/libx32",        "/media",
    "/mnt",       "/opt",           "/proc",          "/root",          "/run",           "/sbin",
    "/srv",       "/sys",           "/tmp",           "/usr",           "/usr/bin",       "/usr/include",
    "/usr/lib",   "/usr/lib32",     "/usr/lib64",     "/usr/libexec",   "/usr/local",     "/usr/local/bin",
    "/usr/local/etc", "/usr/local/include", "/usr/local/lib", "/usr/local/sbin", "/usr/local/share",
    "/usr/sbin",  "/usr/share",     "/usr/share/cups", "/usr/share/cups/model", "/usr/share/ppd", "/usr/src",
    "/var",       "/var/cache",     "/var/lib",       "/var/local",     "/var/log",       "/var/mail",
    "/var/opt",   "/var/spool",     "/var/tmp",       "/var/www",
};

// The path with "." and ".." settled and without repeated or trailing
// slashes; "/" stays "/".
std::string written(const std::string& path) {
  // lexically_normal keeps a trailing slash, as in "/usr/local/", and the loop below strips it.
  std::string normal = fs::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// The path with its links resolved, as far as it exists.
std::string resolved(const std::string& path) {
  std::error_code ignored;
  // On an error weakly_canonical gives an empty path, and the check below then falls back to the
  // written form.
  const fs::path real = fs::weakly_canonical(path, ignored);
  return real.empty() ? written(path) : written(real.string());
}

bool listed(const std::string& path) {
  for (std::string_view dir : kSystemDirectories)
    if (path == dir) return true;
  return false;
}

}  // namespace

bool isSystemDirectory(const std::string& path) {
  // The empty path is refused first. "/opt/../etc" matches as written, and a link to /usr/local
  // matches only once resolved.
  return !path.empty() && (listed(written(path)) || listed(resolved(path)));
}

bool sameDirectory(const std::string& a, const std::string& b) {
  // Two paths that differ as written can still match once resolved, as a link and its target do.
  return written(a) == written(b) || resolved(a) == resolved(b);
}

std::string packageFilePath(PackageFile file, const std::string& installDir) {
  for (const Row& row : kRows) {
    if (row.file != file) continue;
    // Absolute rows ignore installDir.
    if (row.path[0] == '/') return row.path;
    // Filter with "/opt/kwo" gives "/opt/kwo/bin/woxgsfilter".
    return installDir + "/" + row.path;
  }
  // Reached only for a file without a row.
  return std::string();
}

std::string queueConfigPath(const std::string& queueName) {
  // Always below kDefaultInstallDir, whatever state.installDir is: "lp1" gives
  // "/opt/kwo/lp1/root/plovaConfig".
  return std::string(kDefaultInstallDir) + "/" + queueName + "/root/plovaConfig";
}
