// The connection test's work as a Qt developer writes it with Qt's own ODBC
// driver, the peer of `bench_driver connect`:
//   bench_qtsql NAME USER PASSWORD   opens the data source, reads the
//                                    database's name and version in a
//                                    transaction, commits and closes; prints
//                                    the two values
// Exit status 0 when the work succeeded.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: bench_qtsql NAME USER PASSWORD\n";
        return 2;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"));
    db.setDatabaseName(args[0]);
    db.setUserName(args[1]);
    db.setPassword(args[2]);
    if (!db.open() || !db.transaction())
        return 1;
    QString line;
    {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("select db_name , db_mdbversion from sys_sysinfo ")) && query.next())
            line = query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString();
    }
    const bool committed = db.commit();
    db.close();
    QTextStream(stdout) << line << '\n';
    return committed && !line.isEmpty() ? 0 : 1;
}
