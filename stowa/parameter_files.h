#pragma once

#include <QString>

// The parameter files the product's installation leaves next to its databases,
// and the loader's entry in the product's norvix.ini. Read only.
namespace stowa {

// name/name.ini below the current folder; the files service finds it in any
// letter case.
QString parameterFile(const QString &name);

// DBTYPE of section System as written (callers upper-case it); empty when the
// file or the key is missing.
QString readDbType(const QString &name);

// DBLOC of section System; "0" when the file or the key is missing.
QString readDbLoc(const QString &name);

// Whether the list offers the database while it is not registered: the file
// exists and DBLOC is exactly "1".
bool isOfferedUnregistered(const QString &name);

// DBEgPath of section STOWA of norvix.ini: the engine folder below the program
// folder, empty for the program folder itself.
QString readDbEgPath();

} // namespace stowa
