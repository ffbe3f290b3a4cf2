/*
 * Binds the callbacks of the load flow to the registration functions, so the flow needs to know
 * neither the services nor the engine folder. The callbacks drop the bool result; the user learns
 * the outcome from the message boxes.
 */
#include "stowa/load_flow.h"

#include "platform/services.h"
#include "stowa/globals.h"
#include "stowa/registration_access.h"
#include "stowa/registration_db2.h"
#include "stowa/registration_firebird.h"
#include "stowa/registration_mysql.h"
#include "stowa/registration_sqlanywhere.h"

namespace stowa {

Registrations registrationsOn(const platform::Services &services)
{
    const platform::Services &s = services;
    // Filled by position, so the order must follow the members of Registrations; the last two stay
    // empty.
    return {
        [s](const QString &name, const QString &file, const QString &type) {
            // gs_dir is not captured but read at each call, so a later change to it counts.
            uf_stowa(s.registry, s.dialogs, gs_dir, name, file, type);
        },
        [s](const QString &name, const QString &file) { uf_mstowa(s.registry, s.dialogs, s.settings, name, file); },
        [s](const QString &name, const QString &file) {
            uf_fbstowa(s.registry, s.dialogs, s.session, s.settings, gs_dir, name, file);
        },
        [s](const QString &name) { uf_mysqlstowa(s.registry, s.dialogs, gs_dir, name); },
        [s](const QString &name) { uf_db2load(s.registry, s.dialogs, gs_dir, name); },
        {},
        {},
    };
}

} // namespace stowa
