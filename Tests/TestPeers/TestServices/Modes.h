/*
 * Declares the factories through which the program creates its modes without seeing their classes.
 * They share one signature, so a single table can hold them all, and each hands ownership of the
 * new mode to its caller. A pointer alone does not tell whether the mode could start: a
 * constructor leaves its failure in Mode::error().
 */
#pragma once

// The test services program's modes, one a file, each made by its function: the `modes` table of
// TestServices.cpp names them for --mode.

#include "Mode.h"

#include <memory>

std::unique_ptr<Mode> makeNotificationsMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeScreenSaverMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeLogindMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeTimedateMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeStatusNotifierWatcherMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeSecretServiceMode(QDBusConnection bus, QStringList options);
// Needs no bus and claims no name. Its options are joined with commas into one path, so a path
// split into "a" and "b" becomes "a,b" again.
std::unique_ptr<Mode> makeHoldMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeUPowerMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeGeoClueMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeUDisksMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeSystemdMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeNetworkManagerMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeBlueZMode(QDBusConnection bus, QStringList options);
// The first option, if not empty, becomes the last part of the player's bus name.
std::unique_ptr<Mode> makeMprisPlayerMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeFileManagerMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeIdleMonitorMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeScreenshotPortalMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeGlobalAccelMode(QDBusConnection bus, QStringList options);
std::unique_ptr<Mode> makeGlobalShortcutsMode(QDBusConnection bus, QStringList options);
