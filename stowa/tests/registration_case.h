#pragma once

#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

Q_DECLARE_METATYPE(testsupport::ScriptedDialogs::Box)

// One registration case of a _data() table: the files before, the boxes
// answered, the files after. In every text "<box>" stands for the sandbox's
// root folder, so the expected values stay literal.
namespace registrationcase {

using Box = testsupport::ScriptedDialogs::Box;

Box info(const QString &title, const QString &text);
Box stop(const QString &text); // titled "提示"

QString rooted(const testsupport::Sandbox &box, const QString &text);

// Columns: odbcIniBefore, odbcinstIniBefore (null: no file), files (empty
// files to create; a folder comes with its first file), odbcIni, odbcinstIni
// (null: still no file there), boxes, loaded.
void addColumns();

// Writes the files of the current row and scripts an OK for each box.
void prepare(const testsupport::Sandbox &box, testsupport::ScriptedDialogs &dialogs);

// Compares the outcome, and what the routine returned, with the current row.
void verify(const testsupport::Sandbox &box, const testsupport::ScriptedDialogs &dialogs, bool returned);

} // namespace registrationcase
