// The peer of bench_firebird: the same 测试 as a Qt developer writes it with
// Qt's own Firebird driver (QIBASE): open, read the database's version and
// name in a transaction, commit, close; prints the name and version. Reads
// the same NORVIX_FB_* variables. Exit status 0 when the work succeeded.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"));
    db.setHostName(qEnvironmentVariable("NORVIX_FB_HOST"));
    db.setPort(qEnvironmentVariableIntValue("NORVIX_FB_PORT"));
    db.setDatabaseName(qEnvironmentVariable("NORVIX_FB_DB"));
    db.setUserName(qEnvironmentVariable("NORVIX_FB_USER"));
    db.setPassword(qEnvironmentVariable("NORVIX_FB_PASSWORD"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open() || !db.transaction())
        return 1;
    QString line;
    {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("select db_version , db_name from sys_dbinfo ")) && query.next())
            line = query.value(1).toString() + QLatin1Char(' ') + query.value(0).toString();
    }
    const bool committed = db.commit();
    db.close();
    QTextStream(stdout) << line << '\n';
    return committed && !line.isEmpty() ? 0 : 1;
}
