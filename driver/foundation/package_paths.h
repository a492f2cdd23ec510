// The package's own paths, in one table: where it is unpacked, the files it
// installs and leaves behind, and the order in which each removal takes them.
#pragma once

#include <string>

// Where the package is unpacked and, unless -u says otherwise, installed.
inline constexpr const char* kDefaultInstallDir = "/opt/kwo";
// The directory setup is meant to run from; it stands for the package itself.
inline constexpr const char* kDefaultBinDir = "/opt/kwo/bin";

// Files of the unpacked package that are used where they are, whatever the
// install directory is.
inline constexpr const char* kUnpackedNetworkClient = "/opt/kwo/bin/woxnc";
inline constexpr const char* kUnpackedPolicyModule = "/opt/kwo/etc/plova.pp";
inline constexpr const char* kUnpackedPpdDir = "/opt/kwo/ppd";
inline constexpr const char* kUnpackedFilter = "/opt/kwo/bin/woxgsfilter";

// The lock a run of setup holds from before it opens its log to its end.
inline constexpr const char* kRunLockDir = "/run/lock";
inline constexpr const char* kRunLockPath = "/run/lock/Plova4.0_setup.lock";

// The print filter's link, through which the print system finds it.
inline constexpr const char* kFilterLink = "/usr/bin/woxgsfilter";

// What the runs leave in /var/log beside the log: the run record (the
// previous run's kept with ".1" appended), the queue moves of the last
// installation that moved queues, which a rollback undoes, and the
// rollback's own log.
inline constexpr const char* kRunRecordPath = "/var/log/Plova4.0_UpdateRecord.json";
inline constexpr const char* kQueueMovesPath = "/var/log/Plova4.0_QueueMoves.json";
inline constexpr const char* kRollbackLogPath = "/var/log/Plova4.0_RollbackLog";

inline constexpr const char* kInfoFileName = "plovaInfo4.0";
inline constexpr const char* kOldInfoFileName = "plovaInfo2.0";

// The files the package may leave below the install directory (and its filter
// link): every removal takes its paths from here.
enum class PackageFile {
  Plova,            // plova
  InfoFile,         // plovaInfo4.0
  Filter,           // bin/woxgsfilter
  FilterLink,       // /usr/bin/woxgsfilter
  UninstallScript,  // etc/UNINSTALLPLOVA
  Setup,            // bin/setup
  Icon,             // etc/plova4.0.png
  Manifest,         // PLOVAINST.CONF
  EtcManifest,      // etc/PLOVAINST.CONF
  NetworkClient,    // bin/nc
};

// The file's full path for an installation in installDir.
std::string packageFilePath(PackageFile file, const std::string& installDir);

// What the uninstall script removes, in its order. The filter link goes
// before the filter: the script's `[ -f ]` follows the link, so once the
// filter is gone the link would stay behind. The script removes the files
// that setup -d removes, so that the directories it then removes only when
// empty are left empty by an installation of the package's own; the script
// itself comes last, after the files the manifest installed.
inline constexpr PackageFile kScriptRemovals[] = {
    PackageFile::InfoFile, PackageFile::FilterLink, PackageFile::Filter,      PackageFile::NetworkClient,
    PackageFile::Setup,    PackageFile::Icon,       PackageFile::EtcManifest, PackageFile::Manifest,
    PackageFile::Plova,
};

// What setup -d deletes, in its order; the filter link is tried twice, so its
// second line reads "Not possible!" once the first removed it.
inline constexpr PackageFile kDeinstalledFiles[] = {
    PackageFile::Plova,       PackageFile::InfoFile, PackageFile::Filter,     PackageFile::FilterLink,
    PackageFile::UninstallScript, PackageFile::Setup, PackageFile::Icon,    PackageFile::Manifest,
    PackageFile::EtcManifest, PackageFile::FilterLink, PackageFile::NetworkClient,
};

// The directories below the install directory that setup -d and the
// uninstall script remove, in order: the package's own trees whole, then the
// directories that other files may share, only once the package's files are
// gone from them and nothing else is left.
inline constexpr const char* kDeinstalledTrees[] = {"Default", "ppd"};
inline constexpr const char* kDeinstalledSharedDirectories[] = {"etc", "bin"};

// Whether path names / or a directory of the system (/usr, /usr/local, /etc,
// /var, /opt, /home, ...), as written or once its links are resolved: such a
// directory holds what is not the package's, and is never an install or
// de-install directory.
bool isSystemDirectory(const std::string& path);

// Whether a and b name the same directory, as written (with "." and ".."
// and repeated or trailing slashes settled) or once their links are resolved.
bool sameDirectory(const std::string& a, const std::string& b);

// The configuration file of a queue, below the unpacked package.
std::string queueConfigPath(const std::string& queueName);
