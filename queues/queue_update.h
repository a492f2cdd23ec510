// Moving the scanned queues to the package's new PPD files.
#pragma once

#include <string>

#include "discovery/replacement.h"
#include "queues/new_ppd_lookup.h"
#include "queues/ppd_file.h"
#include "queues/printer_list.h"

// How the queue update ended.
enum UpdateEnd : int {
  kUpdateNotRun = 0,  // the option list could not be made
  kUpdateDone = 1,    // every queue was taken: CUPS must read the new PPD files
  kUpdateBroken = 2,  // the user answered break: the remaining queues are left as they are
};

// What the moves of all queues draw on, read once for the whole update: the
// package PPD directories (shared with the scan), the new PPD files'
// options, and the fresh files interrupted runs left beside the queues' PPD
// files and backups.
struct UpdateReadings {
  NewPpdLookup& newPpds;
  PpdOptionsCache ppdOptions;
  Leftovers leftovers;
};

// Moves the count queues of list to their new PPD files (asking before each
// when ask is set), looked up through newPpds. The caller restarts CUPS when
// it returns kUpdateDone.
UpdateEnd updatePrinters(const std::string& searchDir, PList* list, int count, int ask, NewPpdLookup& newPpds);

// Where the backup of ppdPath goes: searchDir cut behind the "/" of its
// first "/ppd" (whole when it has none), then the PPD's file name and
// ".rpmsave" (/usr/share/q1.ppd.rpmsave for q1.ppd, q1.ppd.O.rpmsave for
// the older copy CUPS keeps beside it).
std::string backupPath(const std::string& searchDir, const std::string& ppdPath);

// Copies the queue's PPD to its backup path: cp writes a fresh file beside
// the backup, which replaces it only once it holds the queue's PPD byte for
// byte. Returns 1 when the backup holds it, 0 otherwise (a backup path that
// is a directory is a failure).
// leftovers, when given, answers for the fresh files interrupted runs left.
int savePpdBackup(const std::string& searchDir, const std::string& ppdPath, const std::string& queueName,
                  Leftovers* leftovers = nullptr);

// Finds the printer's new PPD, uncompresses a private copy of it when it is
// compressed and rewrites its default lines from optionList into outName,
// a file in a directory of its own below /tmp. Returns 1 when outName was
// produced and opens as a PPD file; on 0 nothing of it is left behind.
// The new PPD is found, and PPD files are read, through readings.
int makeNewPpd(const std::string& searchDir, OptList* optionList, int optionCount, const PList& printer,
               std::string& outName, UpdateReadings& readings);

// Replaces the queue's PPD by outName: cp copies it into a fresh file in the
// CUPS PPD directory, which is renamed over the queue's PPD once it holds
// outName byte for byte, is on disk, has the old PPD's owner, group, mode
// and label, and while backup holds the old PPD. 1 when replaced; on 0 the
// queue's PPD is as it was and no fresh file is left.
int copyNewPpd(const std::string& ppdPath, const std::string& outName, const std::string& backup,
               Leftovers* leftovers = nullptr);

// Removes outName and the private directory makeNewPpd made for it.
void removeNewPpd(const std::string& outName);
