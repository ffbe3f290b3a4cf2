// The manager's 测试 of a "JFireBird" profile without a window: the session's
// properties as the profile's rule sets them, connect, read the database's
// version and name, disconnect; prints the name and version. The server and
// login come from NORVIX_FB_HOST, _PORT, _DB, _USER and _PASSWORD, as
// scripts/start-servers writes them. Exit status 0 when the work succeeded.
#include "platform/odbc/session.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    platform::Session session;
    session.properties.dbms = QStringLiteral("JDBC");
    session.properties.dbParm = QStringLiteral("Driver='org.firebirdsql.jdbc.FBDriver',URL='jdbc:firebirdsql://%1:%2/%3'")
                                    .arg(qEnvironmentVariable("NORVIX_FB_HOST"), qEnvironmentVariable("NORVIX_FB_PORT"),
                                         qEnvironmentVariable("NORVIX_FB_DB"));
    session.properties.logId = qEnvironmentVariable("NORVIX_FB_USER");
    session.properties.logPass = qEnvironmentVariable("NORVIX_FB_PASSWORD");
    session.connect();
    if (session.sqlCode() != 0)
        return 1;
    QString version;
    QString name;
    session.selectOneRow(QStringLiteral("select db_version , db_name from sys_dbinfo "), {&version, &name});
    const bool read = session.sqlCode() == 0;
    session.disconnect();
    QTextStream(stdout) << name << ' ' << version << '\n';
    return read && session.sqlCode() == 0 ? 0 : 1;
}
