#pragma once

#include "platform/odbc/data_sources.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <optional>

namespace platform {

// A driver given DSN= looks each of its settings up through the driver
// manager, and every look-up reads the data-source file whole: with thousands
// of data sources that is most of a connect. While one lives, the driver
// manager searches a private file holding only this data source, as the
// data-source files hold it now, so the driver finds the same values.
// Where the file cannot be made, nothing changes.
class DataSourceCopy
{
public:
    DataSourceCopy(const QString &name, const DataSourceLookup &found);
    ~DataSourceCopy();
    DataSourceCopy(const DataSourceCopy &) = delete;
    DataSourceCopy &operator=(const DataSourceCopy &) = delete;

private:
    QTemporaryFile m_file; // only its owner may read it: it may hold a password
    bool m_active = false;
    std::optional<QByteArray> m_search; // ODBCSEARCH and ODBCINI as they were
    std::optional<QByteArray> m_userFile;
};

} // namespace platform
