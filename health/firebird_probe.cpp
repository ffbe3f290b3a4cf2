/*
 * Runs in the child process: reads one JSON request from stdin, attaches through the Firebird
 * client, runs the probe query and writes one JSON answer to stdout. A failed attach or query is
 * still an answer, so it goes out through answer() with exit code 0. Only a stdin that cannot be
 * opened gives 2, with nothing written. For an embedded database the lock folder has to be set up
 * before the attach.
 */
#include "health/firebird_probe.h"

#include "platform/firebird/fb_connection.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform::health {
namespace {

void answer(bool ok, const QString &detail)
{
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{u"ok"_s, ok}, {u"detail"_s, detail}}).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

QString oneLine(const QString &errorText)
{
    // Trimming comes first so that a final newline leaves no trailing space: "a\nb\n" becomes "a
    // b".
    return errorText.trimmed().replace(u'\n', u' ');
}

} // namespace

int firebirdProbe()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    // Input that is not a JSON object gives an empty one, so the fields below fall back to empty
    // strings, 0 and false.
    const QJsonObject entry = QJsonDocument::fromJson(in.readAll()).object();
    firebird::AttachSpec spec;
    spec.database = entry[u"database"_s].toString();
    spec.user = entry[u"user"_s].toString();
    spec.password = entry[u"password"_s].toString();
    spec.timeoutSeconds = entry[u"timeout"_s].toInt();
    spec.embedded = entry[u"embedded"_s].toBool();
    // The engine's lock files in a folder of this run's own, not the
    // system's, which a user cannot write and a server may hold. As root not
    // below a folder that TMPDIR names.
    const QTemporaryDir locks((::geteuid() == 0 ? u"/tmp"_s : QDir::tempPath()) + u"/norvix-fb-XXXXXX"_s);
    if (spec.embedded) {
        if (!locks.isValid())
            return answer(false, u"无法建立 Firebird 锁文件夹: "_s + locks.errorString()), 0;
        // The engine takes its lock folder from the environment, so this must precede the attach.
        // The folder is removed when locks goes out of scope, after connection, which is declared
        // later and so destroyed first.
        qputenv("FIREBIRD_LOCK", QFile::encodeName(locks.path()));
    }
    QString failure;
    const std::unique_ptr<firebird::Connection> connection = firebird::Connection::attach(spec, &failure);
    if (!connection)
        return answer(false, u"连接失败: "_s + oneLine(failure)), 0;
    firebird::Cancel cancel;
    const firebird::Row row = connection->selectRow(entry[u"query"_s].toString(), cancel);
    connection->close();
    const bool versionFirst = entry[u"versionFirst"_s].toBool();
    // With versionFirst a row of ("3.1", "ERP") gives the name ERP from column 1 and the version
    // 3.1 from column 0; without it the columns swap.
    const QString name = row.values.value(versionFirst ? 1 : 0);
    const QString version = row.values.value(versionFirst ? 0 : 1);
    if (row.code == 0 && row.columns == 2 && !row.more && !name.isEmpty() && !version.isEmpty())
        answer(true, u"数据库应答, 数据库名称 %1, 版本号 %2; 只缺少 ODBC 驱动程序"_s.arg(name, version));
    else
        answer(false, entry[u"probeEmpty"_s].toString()
                          + (row.errorText.isEmpty() ? QString() : u" "_s + oneLine(row.errorText)));
    return 0;
}

} // namespace platform::health
