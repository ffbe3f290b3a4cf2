// The loader started without administrator rights: it opens and lists, and a
// load or unload that the system files refuse says that administrator rights
// are needed, naming the file, and changes nothing.
#include "tests/support/sandbox.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <grp.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What the folder holds, with every file's bytes.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFile file(entry.filePath());
        files.insert(entry.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>"_ba);
    }
    return files;
}

} // namespace

class tst_LoadWithoutRights : public QObject
{
    Q_OBJECT

private slots:
    void refusedAndUnchanged_data();
    void refusedAndUnchanged();
};

void tst_LoadWithoutRights::refusedAndUnchanged_data()
{
    QTest::addColumn<QString>("childCase"); // the child's test function and row

    QTest::newRow("load") << u"refused:load a chosen file"_s;
    QTest::newRow("unload") << u"refused:unload"_s;
}

void tst_LoadWithoutRights::refusedAndUnchanged()
{
    QFETCH(QString, childCase);
    testsupport::Sandbox box;
    const bool root = ::geteuid() == 0;
    const QByteArray odbcIni = "; the machine's data sources\n[DEMO]\nDriver=SQLite3\nDatabase=/data/demo.db\n"
                               "DatabaseName=DEMO\ndbTYPE=DB\n";
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, odbcIni));
    QVERIFY(box.writeFile(u"odbc/odbcinst.ini"_s, "[SQLite3]\nDriver=/usr/lib/libsqlite3odbc.so\n"));
    // The SQL Anywhere engine and driver the load looks for, and the database.
    QVERIFY(box.writeFile(u"prog/rteng9"_s, {}));
    QVERIFY(box.writeFile(u"prog/libdbodbc9.so"_s, {}));
    QVERIFY(box.writeFile(u"data/a.db"_s, {}));
    // As in /etc: root owns the files and their folder, others read them. A
    // test run without root denies writes to its own user instead.
    const auto readable = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    const auto folder = readable | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    for (const QString &file : {box.odbcIni(), box.odbcinstIni()})
        QVERIFY(QFile::setPermissions(file, readable | (root ? QFile::WriteOwner : QFile::Permissions())));
    QVERIFY(QFile::setPermissions(box.odbcDir(), folder | (root ? QFile::WriteOwner : QFile::Permissions())));
    QVERIFY(box.letOthersThrough());
    const QMap<QString, QByteArray> before = contents(box.odbcDir());

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (root) {
        child.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
        });
    }
    // Started from the sandbox: the build tree may lie in a folder only its
    // owner can enter (a checkout in mktemp -d's folder).
    const QString program = box.path(u"bin/load_without_rights"_s);
    QVERIFY(QDir().mkpath(box.path(u"bin"_s)));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + u"/load_without_rights"_s, program));
    QVERIFY(QFile::setPermissions(program, folder));
    child.start(program, {childCase});
    QVERIFY(child.waitForFinished(300000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(u"Totals: 3 passed, 0 failed"_s), qPrintable(output));

    // Not a byte changed, and no lock was taken beside the files.
    QCOMPARE(contents(box.odbcDir()), before);
    QCOMPARE(box.readFile(u"odbc/odbc.ini"_s), odbcIni);
}

QTEST_GUILESS_MAIN(tst_LoadWithoutRights)
#include "tst_load_without_rights.moc"
