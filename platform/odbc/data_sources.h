#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace platform {

// What the data-source files say of a data source: its driver and values.
struct DataSourceLookup
{
    enum class State {
        Found,   // driver holds the Driver value: a driver name or a library path
        Missing, // no file defines the data source
        Unknown, // a file could not be read faithfully; ask the driver manager
    };
    State state = State::Unknown;
    QString driver;
    // The data source's other values (Driver left out), in file order.
    QList<std::pair<QString, QString>> attributes;
};

// Reads the data-source files as the driver manager does (ODBCSEARCH picks the
// system file, the user file or the user file and then the system file), but
// fresh each time: the driver manager keeps what it read for 20 s and longer,
// so it would not see a data source that the tools just registered or changed.
DataSourceLookup lookUpDataSource(const QString &name);

} // namespace platform
