/*
 * Defines the shared globals; session.h completes Session so sqlca can delete it.
 */
#include "stowa/globals.h"

#include "platform/odbc/session.h"

namespace stowa {

QString gs_dir;
QString gs_dbtype;
std::unique_ptr<platform::Session> sqlca;

} // namespace stowa
