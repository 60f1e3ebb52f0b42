#pragma once

#include <QString>

// The installation's identifier, sent with the usage records (AppState::licenseID).
// It is made at random on the first run and kept in the per-user folder, so
// every later run of the same user sends the same one. It identifies the
// installation, not a person, and is never written to a log.
namespace InstallationId {

// The stored identifier; on the first run (or when the file is missing or
// damaged) a new random one, which is stored first. Empty when it cannot be
// stored: an identifier that would change with every run is worse than none,
// and with an empty identifier the program records and sends nothing.
//
// Start-up: app->licenseID = InstallationId::loadOrCreate(); after the
// per-user folder exists and before the main window opens.
QString loadOrCreate();

// The file that keeps it.
QString filePath();

// Whether a text has the form of an identifier that loadOrCreate() makes.
bool isWellFormed(const QString &id);

} // namespace InstallationId
