/*
 * Runs one check inside the child process: looks for ODBC entry points in a driver library, or
 * opens a session and asks it for a name and a version. runProbe picks the mode from the
 * arguments, and library() and connect() each hand one JSON object to answer(). Both return 0 even
 * when the check fails, because the verdict is in the object; 2 means that no answer was written.
 * connect() reads stdin to its end before it does anything else, so the parent has to close its
 * side.
 */
#include "health/probe_program.h"

#include "health/firebird_probe.h"
#include "platform/odbc/session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace platform::health {
namespace {

// Call it once per run: the parent parses all of stdout as a single document. The bytes may stay
// in stdio's buffer, so main() has to flush before _Exit().
void answer(const QJsonObject &object)
{
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// What the driver manager calls of every driver, each by one of its names.
const std::initializer_list<const char *> kEntryPoints[] = {
    {"SQLAllocHandle", "SQLAllocConnect"},
    {"SQLConnect", "SQLConnectW", "SQLDriverConnect", "SQLDriverConnectW"},
    {"SQLExecDirect", "SQLExecDirectW"},
    {"SQLFetch"},
    {"SQLGetData"},
    {"SQLDisconnect"},
    {"SQLFreeHandle", "SQLFreeConnect"},
};

// dlopen runs the library's initialisers, so a broken driver can end the process here, before any
// answer.
int library(const QString &path)
{
    // Lazily, as the driver manager loads a driver.
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        answer({{u"ok"_s, false}, {u"detail"_s, u"驱动程序库无法加载: "_s + QString::fromLocal8Bit(::dlerror())}});
        return 0;
    }
    QStringList missing;
    // One name per row is enough: a driver with only SQLDriverConnectW passes the second row. A
    // row without a match is reported by its first name, here SQLConnect.
    for (const auto &names : kEntryPoints) {
        bool found = false;
        for (const char *name : names)
            found = found || ::dlsym(handle, name);
        if (!found)
            missing.append(QString::fromLatin1(*names.begin()));
    }
    if (!missing.isEmpty())
        answer({{u"ok"_s, false}, {u"detail"_s, u"驱动程序库 %1 缺少入口: %2"_s.arg(path, missing.join(u", "_s))}});
    else
        answer({{u"ok"_s, true}, {u"detail"_s, path}});
    return 0; // never unloaded: the process ends at once
}

// The driver's text without the layout's "SQLSTATE=" lines' line breaks.
QString oneLine(const QString &errorText)
{
    return errorText.trimmed().replace(u'\n', u' ');
}

int connect()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    // Input that is not a JSON object reads as an empty one: each field below is then empty, false
    // or 0.
    const QJsonObject entry = QJsonDocument::fromJson(in.readAll()).object();
    if (entry[u"systemOnly"_s].toBool())
        Session::useSystemDataSourcesOnly();
    SessionConfig config;
    config.postgresDriver = entry[u"postgresDriver"_s].toString();
    config.tdsDriver = entry[u"tdsDriver"_s].toString();
    config.loginTimeoutSeconds = entry[u"loginTimeout"_s].toInt();
    Session session(config);
    SessionProperties &p = session.properties;
    p.dbms = entry[u"dbms"_s].toString();
    p.serverName = entry[u"serverName"_s].toString();
    p.database = entry[u"database"_s].toString();
    p.logId = entry[u"logId"_s].toString();
    p.logPass = entry[u"logPass"_s].toString();
    p.autoCommit = entry[u"autoCommit"_s].toBool();
    p.dbParm = entry[u"dbParm"_s].toString();

    QElapsedTimer clock;
    clock.start();
    session.connect();
    // restart() returns the connect time and sets the clock to zero, so probeMs below covers only
    // the query and the disconnect.
    QJsonObject out{{u"connectMs"_s, clock.restart()}, {u"connectOk"_s, session.sqlCode() == 0}};
    if (session.sqlCode() != 0) {
        out.insert(u"connectDetail"_s, u"连接失败: "_s + oneLine(session.sqlErrText()));
        answer(out);
        return 0;
    }
    out.insert(u"connectDetail"_s, u"已连接"_s);
    QString first;
    QString second;
    // Another program's database has none of the product's tables: it says
    // what it is through its driver.
    if (const QString query = entry[u"query"_s].toString(); query.isEmpty())
        session.driverDbmsInfo(&first, &second);
    else
        session.selectOneRow(query, {&first, &second});
    // Code and text are taken before disconnect(), so they describe the query whatever
    // disconnect() leaves in the session.
    const long code = session.sqlCode();
    const QString failure = code == 0 ? QString() : oneLine(session.sqlErrText());
    // For a source that gives the version first: "9.0.2", "GOOD" becomes name GOOD, version 9.0.2.
    if (entry[u"versionFirst"_s].toBool())
        std::swap(first, second);
    const QString &name = first;
    const QString &version = second;
    session.disconnect();
    out.insert(u"probeMs"_s, clock.elapsed());
    // A query that succeeds but leaves the name or the version empty still fails the probe; its
    // detail is then the entry's probeEmpty text alone, without a driver error.
    out.insert(u"probeOk"_s, code == 0 && !name.isEmpty() && !version.isEmpty());
    if (code == 0 && !name.isEmpty() && !version.isEmpty())
        out.insert(u"probeDetail"_s, u"数据库名称 %1, 版本号 %2"_s.arg(name, version));
    else
        out.insert(u"probeDetail"_s, entry[u"probeEmpty"_s].toString() + (failure.isEmpty() ? QString() : u" "_s + failure));
    answer(out);
    return 0;
}

} // namespace

int runProbe(const QStringList &arguments)
{
    if (arguments.size() == 2 && arguments[0] == u"library")
        return library(arguments[1]);
    if (arguments.size() == 1 && arguments[0] == u"connect")
        return connect();
    if (arguments.size() == 1 && arguments[0] == u"firebird")
        return firebirdProbe();
    // Usage goes to stderr, so stdout stays empty and the parent sees no answer.
    std::fputs("用法: norvix-odbc-probe library 驱动程序库 | connect | firebird (连接参数从标准输入读取)\n", stderr);
    return 2;
}

} // namespace platform::health
