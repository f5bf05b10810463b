#pragma once

// Backups of the user's files, made before a run rewrites any of them, so
// that an upgrade can be undone by copying them back.
//
// Each file to be rewritten is copied into the backup directory under its
// own name (the file name part of its path), with the bytes the run read
// from it. Every copy is written and read back for comparison before the
// first user file is touched; when one cannot be made, the copies this call
// made are removed again and the error stops the run with nothing changed.
//
// Names. A backup never replaces a file that is already in the directory
// and differs from it, and two files of one run never share a backup:
//   - the own name is taken when the directory holds an entry of that name
//     in any letter case (for directories that do not tell case apart) that
//     is not a plain file of exactly that name with exactly the bytes, or
//     that is one of the files being backed up itself (the directory is the
//     project's own); and when an earlier file of this run got that name,
//     again in any letter case (a form file Main.dfm and a MAIN.DFM that the
//     language pass also met);
//   - a file whose own name is taken gets the first free name of
//     "<name>.~1~", "<name>.~2~", ... (the numbered backups of GNU cp);
//   - a file already there with exactly the bytes is kept as the backup and
//     not written again (a second run over the same files).
// The directory is created (with its parents) when it does not exist.
//
// A run killed while it wrote its copies leaves their temporary files in
// the directory, each standing for a copy that was never made: before it
// writes, a backup removes those that stand for a copy of one of its files
// (its own name, or a numbered one), and names them. Another run that
// backs up the same files holds them meanwhile (THeldFile), so none of its
// temporary files is taken.

#include <string>
#include <vector>

#include "base/bytes.h"

namespace orv {

// One file that the run is about to rewrite, with the bytes it read from it.
struct TBackupItem {
  std::string FileName;
  TByteSpan Bytes;
};

// Where the backup of one file went.
struct TBackupCopy {
  std::string FileName;    // the user's file
  std::string BackupName;  // the full path of its backup
  bool Written = false;    // false when an identical file was there already
};

// Makes a verified backup of every item in Dir. Raises EFCreateError
// ("Cannot create file %s") when Dir or a copy cannot be created,
// EWriteError when writing fails, and EReadError when a copy reads back
// other than it was written; the copies made by this call are removed then.
// The temporary files removed are added to Removed, when given, by their paths.
std::vector<TBackupCopy> MakeBackups(const std::string& dir, const std::vector<TBackupItem>& items,
                                     std::vector<std::string>* removed = nullptr);

}  // namespace orv
