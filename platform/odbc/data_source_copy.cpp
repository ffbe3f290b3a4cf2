/*
 * Writes a data-source file with a single section and points the process-wide ODBCSEARCH and
 * ODBCINI at it until destruction, so overlapping copies must end in reverse order to bring the
 * first values back.
 */
#include "platform/odbc/data_source_copy.h"

#include <QFile>

namespace platform {

namespace {

std::optional<QByteArray> environment(const char *name)
{
    // An unset variable gives nullopt, not an empty value, so restore can unset it again.
    return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
}

void restore(const char *name, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

} // namespace

DataSourceCopy::DataSourceCopy(const QString &name, const DataSourceLookup &found)
{
    QByteArray text = '[' + name.toUtf8() + "]\nDriver=" + found.driver.toUtf8() + '\n';
    for (const auto &[key, value] : found.attributes)
        text += key.toUtf8() + '=' + value.toUtf8() + '\n';
    // The flush puts the text on disk before others open the file by name; on failure the
    // environment stays untouched.
    if (!m_file.open() || m_file.write(text) != text.size() || !m_file.flush())
        return;
    m_search = environment("ODBCSEARCH");
    m_userFile = environment("ODBCINI");
    // The driver manager reads both again at every look-up.
    qputenv("ODBCSEARCH", "ODBC_USER_DSN");
    qputenv("ODBCINI", QFile::encodeName(m_file.fileName()));
    m_active = true;
}

DataSourceCopy::~DataSourceCopy()
{
    if (!m_active)
        return;
    // The members are destroyed after this body, so the variables stop naming the file before it
    // is removed.
    restore("ODBCSEARCH", m_search);
    restore("ODBCINI", m_userFile);
}

} // namespace platform
