#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

namespace platform {
class Session;
} // namespace platform

namespace testsupport {

// Makes the product's information table afresh on a connected session:
// sys_dbinfo holding ('15.0', '测试库'). The error text of the first statement
// that fails; empty when all ran.
QString makeProductInfoTable(platform::Session &session);

// Which of the named environment variables (set by scripts/start-servers) are
// missing, as a message; empty when all are set.
QByteArray missingServerFacts(std::initializer_list<const char *> names);

// Whether this is a CI run, where the servers must be there.
bool underCi();

} // namespace testsupport

// Skips the running test when a server's facts are missing, but fails it under
// CI: there a missing server is a broken run, not an excuse.
#define NORVIX_REQUIRE_SERVER(...)                                                                  \
    do {                                                                                            \
        const QByteArray norvixWhy = testsupport::missingServerFacts({__VA_ARGS__});                \
        if (!norvixWhy.isEmpty()) {                                                                 \
            if (testsupport::underCi())                                                             \
                QFAIL(norvixWhy.constData());                                                       \
            QSKIP(norvixWhy.constData());                                                           \
        }                                                                                           \
    } while (false)

// The MariaDB server of scripts/start-servers.
#define NORVIX_REQUIRE_MARIADB()                                                                    \
    NORVIX_REQUIRE_SERVER("NORVIX_MARIADB_SOCKET", "NORVIX_MARIADB_PORT", "NORVIX_MARIADB_USER",    \
                          "NORVIX_MARIADB_PASSWORD", "NORVIX_MARIADB_DB")

// The Firebird server of scripts/start-servers.
#define NORVIX_REQUIRE_FIREBIRD()                                                                   \
    NORVIX_REQUIRE_SERVER("NORVIX_FB_HOST", "NORVIX_FB_PORT", "NORVIX_FB_USER", "NORVIX_FB_PASSWORD", \
                          "NORVIX_FB_DB")
