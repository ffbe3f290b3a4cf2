/*
 * Reads INI settings through QSettings and answers each getter with the configured value or a
 * built-in default. The constructor opens the files and, when the process runs with root's rights,
 * also loads a second set of values that only root can change. The text getters hand both sources
 * to text(), which picks one by key, while loginTimeoutSeconds() reads m_settings itself because
 * it must check a number. sessionConfig() collects the driver names and the timeout through those
 * same getters.
 */
#include "platform/settings.h"

#include "platform/registry/system_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

// Both members are views and own nothing, so the characters they point at must outlive the
// constant; string literals do.
struct TextSetting
{
    QStringView key;
    QStringView fallback;
};

// Every key with its default, in one place.
constexpr TextSetting loaderFirebirdUserSetting{u"loader/firebirdUser", u"sysdba"};
constexpr TextSetting loaderDatabaseUserSetting{u"loader/databaseUser", u"corvane"};
constexpr TextSetting loaderPasswordSetting{u"loader/password", u"pemtor"};
constexpr TextSetting firebirdFallbackProgramSetting{u"loader/firebirdFallbackProgram", u""};
constexpr TextSetting managerFirebirdPasswordSetting{u"manager/firebirdPassword", u"pemtor"};
constexpr TextSetting supportEmailSetting{u"about/supportEmail", u"support@corvane.com.cn"};
constexpr TextSetting webAddressSetting{u"about/webAddress", u"http://www.corvane.com.cn"};
constexpr TextSetting brandSetting{u"about/brand", u"科文软件"};
constexpr TextSetting rightsNoticeSetting{u"about/rightsNotice",
                                          u"版权所有 (C) 科文软件, 保留所有权利."};
constexpr TextSetting postgresDriverSetting{u"drivers/postgresql", u"PostgreSQL Unicode"};
constexpr TextSetting tdsDriverSetting{u"drivers/tds", u"FreeTDS"};
constexpr TextSetting accessDriverPathSetting{accessDriverPathKey, accessDriverPathDefault};
constexpr TextSetting productFolderSetting{u"paths/productFolder", u""};
constexpr QStringView loginTimeoutKey = u"session/loginTimeoutSeconds";
constexpr int loginTimeoutDefault = 15;

// An unset or relative XDG_CONFIG_HOME is passed over in favour of ~/.config, as the XDG base
// directory rules ask for relative paths.
QString userFolder()
{
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(folder) ? folder : QDir::homePath() + u"/.config"_s;
}

// Administrators edit the files; the tools never write them.
bool neverWrite(QIODevice &, const QSettings::SettingsMap &)
{
    // To QSettings, false means that the write failed.
    return false;
}

QSettings::Format exactIniFormat()
{
    // Each registerFormat() call takes up one of Qt's few custom format slots, so the static keeps
    // it to one for the whole process.
    static const QSettings::Format format = QSettings::registerFormat(u"ini"_s, readExactly, neverWrite);
    return format;
}

std::unique_ptr<QSettings> openSettings(const QString &application)
{
    const QSettings::Format exactIni = exactIniFormat();
    // Qt looks through every folder of XDG_CONFIG_DIRS each time, but fixes
    // the user folder at first use; set it from the environment as it is now,
    // so a changed environment (a test sandbox) is honoured.
    QSettings::setPath(exactIni, QSettings::UserScope, userFolder());
    // setPath() affects only QSettings objects created after it, so it has to run before this
    // line.
    return std::make_unique<QSettings>(exactIni, QSettings::UserScope, u"norvix"_s, application);
}

// Settings that name a program to start, a driver written into system files,
// or the folder engines and drivers are taken from.
bool namesProgramOrDriver(QStringView key)
{
    // A new setting that names a program or driver must match here, or a root process would read
    // it from the user's file too. The prefix covers drivers/postgresql and drivers/tds.
    return key == u"loader/firebirdFallbackProgram" || key.startsWith(u"drivers/") || key == u"paths/productFolder";
}

QString text(const QSettings &settings, const std::optional<QSettings::SettingsMap> &rootOnly,
             const TextSetting &setting)
{
    const QString key = setting.key.toString();
    // For a root process such a key never falls back to m_settings: if rootOnly lacks it, value()
    // gives an invalid QVariant and the built-in default is used.
    const QVariant value = rootOnly && namesProgramOrDriver(key) ? rootOnly->value(key) : settings.value(key);
    return value.isValid() ? value.toString() : setting.fallback.toString();
}

} // namespace

Settings::Settings(const QString &application)
    : m_settings(openSettings(application))
{
    // The effective user counts, so a process started through sudo is included. For other users
    // m_rootOnly stays empty and text() reads every key from m_settings.
    if (::geteuid() == 0)
        m_rootOnly = systemSettingsOnlyRootCanChange(application);
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
Settings::~Settings() = default;

QString Settings::loaderFirebirdUser() const { return text(*m_settings, m_rootOnly, loaderFirebirdUserSetting); }
QString Settings::loaderDatabaseUser() const { return text(*m_settings, m_rootOnly, loaderDatabaseUserSetting); }
QString Settings::loaderPassword() const { return text(*m_settings, m_rootOnly, loaderPasswordSetting); }
QString Settings::firebirdFallbackProgram() const { return text(*m_settings, m_rootOnly, firebirdFallbackProgramSetting); }
QString Settings::managerFirebirdPassword() const { return text(*m_settings, m_rootOnly, managerFirebirdPasswordSetting); }
QString Settings::supportEmail() const { return text(*m_settings, m_rootOnly, supportEmailSetting); }
QString Settings::webAddress() const { return text(*m_settings, m_rootOnly, webAddressSetting); }
QString Settings::brand() const { return text(*m_settings, m_rootOnly, brandSetting); }
QString Settings::rightsNotice() const { return text(*m_settings, m_rootOnly, rightsNoticeSetting); }
QString Settings::postgresDriver() const { return text(*m_settings, m_rootOnly, postgresDriverSetting); }
QString Settings::tdsDriver() const { return text(*m_settings, m_rootOnly, tdsDriverSetting); }
QString Settings::productFolder() const { return text(*m_settings, m_rootOnly, productFolderSetting); }
QString Settings::accessDriverPath() const { return text(*m_settings, m_rootOnly, accessDriverPathSetting); }

// A missing key or a text such as "abc" leaves ok false. So "30" gives 30, while "abc", "0" and
// "-5" all give 15.
int Settings::loginTimeoutSeconds() const
{
    bool ok = false;
    const int seconds = m_settings->value(loginTimeoutKey.toString()).toInt(&ok);
    // Zero would mean "wait forever" to the driver manager; no connect may hang.
    return ok && seconds > 0 ? seconds : loginTimeoutDefault;
}

// Going through the getters keeps the root rule in force for both driver names.
SessionConfig Settings::sessionConfig() const
{
    SessionConfig config;
    config.postgresDriver = postgresDriver();
    config.tdsDriver = tdsDriver();
    config.loginTimeoutSeconds = loginTimeoutSeconds();
    return config;
}

} // namespace platform
