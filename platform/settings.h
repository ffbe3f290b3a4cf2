#pragma once

#include "platform/odbc/session.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace platform {

// The tools' settings: INI files of organisation "norvix", one per program.
// The user file ($XDG_CONFIG_HOME/norvix/<app>.ini, else ~/.config/...)
// overrides the system files (<dir>/norvix/<app>.ini for each folder of
// $XDG_CONFIG_DIRS in order, else /etc/xdg); what none sets has its built-in
// default. Read-only: administrators edit the files.
// Running as root, the settings that name a program to start or a driver
// (loader/firebirdFallbackProgram, drivers/*, paths/productFolder) come from the system files
// only, and only from those that no one but root can change: sudo -E and
// pkexec may keep the invoking user's XDG_CONFIG_HOME, HOME or XDG_CONFIG_DIRS.
class Settings
{
public:
    // application is "stowa" or "tethra".
    explicit Settings(const QString &application);
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    // The loader's accounts.
    QString loaderFirebirdUser() const;
    QString loaderDatabaseUser() const;
    QString loaderPassword() const;
    // Started when the Firebird step needs it; empty skips the step.
    QString firebirdFallbackProgram() const;

    // The manager's password for new Firebird connections.
    QString managerFirebirdPassword() const;

    QString supportEmail() const;
    QString webAddress() const;
    QString brand() const;
    QString rightsNotice() const;

    int loginTimeoutSeconds() const;
    QString postgresDriver() const;
    QString tdsDriver() const;
    QString accessDriverPath() const;

    // The folder of the product's database folders, engines and parameter
    // files on an installed system; empty: the program and current folders.
    QString productFolder() const;

    SessionConfig sessionConfig() const;

private:
    std::unique_ptr<QSettings> m_settings;
    // Running as root: what the system files that only root can change say.
    std::optional<QMap<QString, QVariant>> m_rootOnly;
};

} // namespace platform
