#pragma once

#include "platform/pending_writes.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform {
class Dialogs;
class Registry;
class RegistryBatch;
} // namespace platform

namespace stowa {

// odbc.ini is shared by every ODBC program: a data source that exists without
// the loader's mark (isLoaderDataSource) is another program's; other tools
// write DatabaseName and dbTYPE too, so only the mark counts. Changing one asks
// the user first (No preselected), with the question for action ("加载" or
// "卸载"); true when the data source is the loader's, missing, or the user
// said Yes.
bool mayChangeDataSource(platform::Registry &registry, platform::Dialogs &dialogs, const QString &name,
                         const QString &action);

// Commits the writes of one registration and tells the user how it went:
// "数据库 <name> 加载成功." only when every write landed. Writing into another
// program's data source is asked first; No writes nothing.
bool commitLoad(platform::Registry &registry, platform::Dialogs &dialogs,
                const platform::RegistryBatch &batch, const QString &name);

// Loads that no one can be asked about (the command line). While one lives,
// commitLoad writes nothing when every value is in place already, and leaves
// a data source that holds other values alone unless replacing is allowed.
// The windows ask before they load a database again, so they make none.
// A dry run goes as far as the commit and writes nothing.
class UnattendedLoad
{
public:
    UnattendedLoad(bool replace, bool dryRun);
    ~UnattendedLoad();
    UnattendedLoad(const UnattendedLoad &) = delete;
    UnattendedLoad &operator=(const UnattendedLoad &) = delete;

    // Whether a load found everything in place and wrote nothing.
    bool unchanged() const { return m_unchanged; }
    // What the load writes, or in a dry run would write: read before it is
    // written.
    const std::vector<platform::PendingChange> &changes() const { return m_changes; }

    // For commitLoad: nothing when batch is to be written; otherwise its
    // result without writing (true: in place already, false: refused or a
    // dry run), the user told which.
    static std::optional<bool> settle(platform::Registry &registry, platform::Dialogs &dialogs,
                                      const platform::RegistryBatch &batch, const QString &name);

private:
    bool m_replace;
    bool m_dryRun;
    bool m_unchanged = false;
    std::vector<platform::PendingChange> m_changes;
    UnattendedLoad *m_outer;
};

} // namespace stowa
