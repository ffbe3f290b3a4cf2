#pragma once

#include "platform/odbc/connection_string.h"
#include "platform/odbc/driver_call.h"
#include "platform/odbc/odbc_handle.h"

#include <QString>

namespace platform {

// What one connect made of the session's settings.
struct ConnectOutcome
{
    odbc::ConnectionHandle connection; // set when connected
    QString failure; // the error text otherwise
};

// Connects a new handle below environment to target, with the login
// timeout and, when autoCommit is false, a transaction.
ConnectOutcome connectTo(SQLHENV environment, const ConnectTarget &target, bool autoCommit, int loginTimeoutSeconds);

} // namespace platform
