// Whatever a data-source name, user and password hold, the connection
// parameters built from them give the same three back and nothing else.
#include "fuzz_check.h"
#include "platform/odbc/connection_string.h"

#include <QByteArray>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Three values separated by NUL bytes.
    const QStringList values = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(QChar(0));
    if (values.size() != 3 || values[0].isEmpty()) // a data source needs a name
        return 0;
    const QString dbParm = platform::odbcConnectParameters(values[0], values[1], values[2]);
    platform::SessionProperties properties;
    properties.dbms = QStringLiteral("ODBC");
    properties.dbParm = dbParm;
    const platform::ConnectTarget target = platform::connectTarget(properties, platform::SessionConfig{});
    FUZZ_CHECK(target.kind == platform::ConnectTarget::Kind::DataSource);
    FUZZ_CHECK(target.dataSource == values[0]);
    FUZZ_CHECK(target.user == values[1]);
    FUZZ_CHECK(target.password == values[2]);
    return 0;
}
