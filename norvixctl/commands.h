#pragma once

#include "norvixctl/arguments.h"
#include "norvixctl/report.h"

#include <QString>
#include <QStringList>

namespace platform {
class Registry;
class Settings;
}

// The commands, each over the machine's registry as the windows see it.
namespace norvixctl {

struct Context
{
    platform::Registry &registry;
    platform::Settings &loaderSettings; // read once for the product folder and the loader's commands
    UnattendedDialogs &dialogs;
    Report &report;
    QString argument; // the command's FILE (absolute, or "-" for stdin or stdout) or first NAME
    QString name; // --name
    bool replace = false; // --replace
    bool dryRun = false; // --dry-run: everything but the writing
    bool force = false; // --force
    bool prune = false; // --prune
    QStringList names; // the command's NAMEs (check, profile delete)
    const Arguments &args; // for a command's own options
    bool json = false; // --json
};

Exit dsnList(Context &context);
Exit dsnShow(Context &context);
Exit dsnLoad(Context &context);
Exit dsnUnload(Context &context);
Exit dsnTest(Context &context);

Exit profileList(Context &context);
Exit profileShow(Context &context);
Exit profileTest(Context &context);
Exit profileImport(Context &context);
Exit profileExport(Context &context);
Exit profileDelete(Context &context);

// Every data source of odbc.ini and every profile, or the named ones, layer
// by layer.
Exit check(Context &context);

} // namespace norvixctl
