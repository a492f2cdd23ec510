// Removing the package's queues and files (setup -d).
//
// Every path is built from state.installDir as the options left it. Nothing
// that fails stops the removal: each failure shows in the log and the next
// queue or path is tried.
#pragma once

#include <string>

#include "install/manifest_paths.h"
#include "queues/queue_name.h"

// Deletes every queue of printerList after the head, except empty names and
// "Default".
void deleteQueues();

// Removes the queue from the scheduler (lpadmin -x, with one retry after
// lpstat and a second's pause), its /dev/<name> file and its model file
// (renamed to .old). Returns 1 for the scheduler types it handles (none, LP,
// CUPS), 0 for the others (LPR, LPRng: nothing is done).
int deleteQueue(const QueueName& name);

// Removes <installDir>/<name> and, when that existed, <installDir>/<name>.sh.
// Returns -1 when <installDir>/<name> does not exist, else removeTree's result.
int deleteQueueFiles(const QueueName& name);

// Removes the directory tree at path, path included. Symbolic links are
// removed as links and never followed, so nothing outside the tree changes;
// devices, FIFOs and sockets stay. Returns 0 when the tree is gone, -1
// otherwise.
int removeTree(const std::string& path);

// Deletes the package's listed files and directories in installDir, one log
// line each ("OK." or "Not possible!"): its fixed files, then the files the
// manifest installed, the package's own trees, and the directories it shares
// with other files (etc, bin and those the manifest made) only when nothing
// else is left in them. With doDelete 0 nothing is deleted and every listed
// path that exists reports "OK.".
void deleteInstalledFiles(int doDelete, const ManifestPaths& manifest);
