#pragma once

#include "platform/registry/registry.h"

#include <QLatin1StringView>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// One value that a registration of the loader or the manager writes.
struct ToolValue
{
    enum class Place { DataSource, DriverEntry, DataSourceList, DriverList };
    // What the value holds, from the registration's inputs or the table.
    enum class Role {
        Fixed, // text
        Number, // text, in decimal
        Name, // the data-source name
        DbType, // the type code, when the registration writes one
        DatabaseFile, // a file the driver opens
        FirebirdDatabase, // a database file, or "server:database"
        Server,
        Driver, // the library named by driver
        Setup, // the library named by setup
        Client, // the library named by client
        Start, // the engine with the switches
    };
    Place place;
    QLatin1StringView name; // empty in the two lists: the data source or the driver entry
    Role role;
    QLatin1StringView text = {};
};

// A registration's value table, in the order it writes: the one place that
// says what the tools write, so that what root admits is the same.
struct ToolRegistration
{
    QLatin1StringView entry; // the driver entry under ODBCINST.INI; empty: none
    // Windows names of the files, as the routines name them; an empty driver
    // is the Access driver of the settings.
    QLatin1StringView driver, setup, client, engine;
    QLatin1StringView switches; // after the engine in Start
    // The table, written part after part (tables share parts).
    std::array<std::span<const ToolValue>, 3> parts;

    // Every value of the table, in order.
    std::vector<ToolValue> values() const;
};

// The routines' tables.
namespace registrations {
extern const ToolRegistration sqlAnywhere9, sqlAnywhere8, sqlAnywhere8Window, access, firebird, mysql, db2;
extern const ToolRegistration firebirdProfile, sybaseProfile;
} // namespace registrations
std::span<const ToolRegistration *const> toolRegistrations();

// What a registration fills in; libraries and the engine are full paths.
struct ToolInputs
{
    QString name = {};
    QString databaseFile = {};
    std::optional<QString> dbType = {};
    QString server = {};
    QString driver = {}, setup = {}, client = {}, engine = {};
};

// The registration's writes, in its table's order.
RegistryBatch toolWrites(const ToolRegistration &registration, const ToolInputs &inputs);

} // namespace platform
