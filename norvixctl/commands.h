#pragma once

#include "norvixctl/report.h"

#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace platform {
class Registry;
}

// The commands, each over the machine's registry as the windows see it.
namespace norvixctl {

struct Context
{
    platform::Registry &registry;
    UnattendedDialogs &dialogs;
    Report &report;
    QString argument; // the command's FILE (absolute, or "-" for stdin) or NAME
    QString name; // --name
    bool replace = false; // --replace
    bool dryRun = false; // --dry-run: everything but the writing
    QStringList names; // check's NAMEs
    const QCommandLineParser &parser; // for a command's own options
    bool json = false; // --json
};

Exit dsnList(Context &context);
Exit dsnLoad(Context &context);
Exit dsnUnload(Context &context);
Exit dsnTest(Context &context);

Exit profileList(Context &context);
Exit profileTest(Context &context);
Exit profileImport(Context &context);
Exit profileExport(Context &context);

// Every data source of odbc.ini and every profile, or the named ones, layer
// by layer.
Exit check(Context &context);

} // namespace norvixctl
