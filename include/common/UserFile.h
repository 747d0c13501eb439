#pragma once
#include <string>

namespace Ogre {
class Root;
}

// The player's files (preferences, OGRE's render settings, save games) are never written in
// place: a kill or a full disk half-way through would leave neither the old file nor the new one.

// Writes contents to a temporary file in the folder of path, flushes it to disk and renames it
// over path. Contents equal to what the file already holds are not written again. False, with
// the old file untouched and an error logged (once until a write to that path succeeds again),
// when any step fails.
bool WriteUserFile(const std::string& path, const std::string& contents);

// The steps of WriteUserFile without its log line, safe on a worker thread; problem says which
// step failed and why. ReportUserFileWrite then logs the outcome on the main thread as
// WriteUserFile does.
bool ReplaceUserFile(const std::string& path, const std::string& contents, std::string& problem);
void ReportUserFileWrite(const std::string& path, bool written, const std::string& problem);

// Moves a user file that cannot be read out of the way, to path + ".damaged" (or ".damaged-2",
// "-3" ... when that is taken), so that writing a fresh one does not destroy what may still be
// rescued. Returns the new name, "" when the file could not be moved; logs either way.
std::string KeepDamagedUserFile(const std::string& path, const std::string& reason);

// OGRE's render settings in the layout its restoreConfig reads, written with WriteUserFile
// (OGRE's own saveConfig truncates the file in place and throws when it cannot).
bool SaveOgreSettings(Ogre::Root& root, const std::string& path);
