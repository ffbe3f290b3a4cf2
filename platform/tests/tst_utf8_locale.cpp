/*
 * Checks two steps that change the process environment: chooseUtf8Locale(), which adjusts the
 * locale variables until they select UTF-8, and keepOnlyRootsEnvironment(), which drops a caller's
 * variables in a root run. initTestCase() first compiles a few locales into a temporary folder and
 * points LOCPATH at it, so the locale rows do not depend on the machine. The tests set variables,
 * call the function and compare what is left. Because the environment is shared by the whole
 * process, rows must set or restore what they touch.
 */
#include "platform/locale/root_environment.h"
#include "platform/locale/utf8_locale.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// The locales the C library finds are those compiled here (LOCPATH) and its
// built-in C.UTF-8, whatever this machine has installed.
class TestUtf8Locale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void choose_data();
    void choose();
    void rootKeeps_data();
    void rootKeeps();

private:
    // A member so that the compiled locales outlive initTestCase(): LOCPATH points here during the
    // later tests, and choose_data() builds a path into it.
    QTemporaryDir m_locales;
};

// Qt Test runs this before any data function. If it fails, the remaining tests are not run.
void TestUtf8Locale::initTestCase()
{
    QVERIFY(m_locales.isValid());
    // Each entry holds the locale source, the character map and the output folder, whose name is
    // the one a program asks for. The codeset goes before the modifier, as in sr_RS.UTF-8@latin.
    const QStringList locales[] = {{u"zh_CN"_s, u"UTF-8"_s, u"zh_CN.UTF-8"_s},
                                   {u"zh_CN"_s, u"GB18030"_s, u"zh_CN.GB18030"_s},
                                   {u"sr_RS@latin"_s, u"UTF-8"_s, u"sr_RS.UTF-8@latin"_s}};
    for (const QStringList &locale : locales) {
        QProcess localedef;
        localedef.start(u"localedef"_s, {u"-i"_s, locale[0], u"-f"_s, locale[1], m_locales.filePath(locale[2])});
        // Without a time limit, as compiling a locale can be slow. It also returns false when
        // localedef could not be started.
        QVERIFY(localedef.waitForFinished(-1));
        QVERIFY2(localedef.exitCode() == 0, localedef.readAllStandardError().constData());
    }
    qputenv("LOCPATH", m_locales.path().toLocal8Bit());
}

void TestUtf8Locale::choose_data()
{
    QTest::addColumn<QStringList>("before"); // LC_ALL, LC_CTYPE, LANG; a null string is unset
    QTest::addColumn<QStringList>("after");

    const QString unset;
    // LC_CTYPE alone is enough to get UTF-8 text, so LANG stays unset and the other categories
    // keep their behaviour.
    QTest::newRow("nothing set") << QStringList{unset, unset, unset} << QStringList{unset, u"C.UTF-8"_s, unset};
    QTest::newRow("LANG=C") << QStringList{unset, unset, u"C"_s} << QStringList{unset, u"C.UTF-8"_s, u"C"_s};
    QTest::newRow("LANG=POSIX") << QStringList{unset, unset, u"POSIX"_s}
                                << QStringList{unset, u"C.UTF-8"_s, u"POSIX"_s};
    QTest::newRow("already UTF-8") << QStringList{unset, unset, u"C.UTF-8"_s} << QStringList{unset, unset, u"C.UTF-8"_s};
    QTest::newRow("Chinese, already UTF-8") << QStringList{unset, unset, u"zh_CN.UTF-8"_s}
                                            << QStringList{unset, unset, u"zh_CN.UTF-8"_s};
    // The GB18030 locale is compiled too, so LANG is usable and stays. Only LC_CTYPE moves to the
    // UTF-8 form of the same language.
    QTest::newRow("Chinese in GB18030") << QStringList{unset, unset, u"zh_CN.GB18030"_s}
                                        << QStringList{unset, u"zh_CN.UTF-8"_s, u"zh_CN.GB18030"_s};
    QTest::newRow("Chinese without a codeset") << QStringList{unset, u"zh_CN"_s, u"C.UTF-8"_s}
                                               << QStringList{unset, u"zh_CN.UTF-8"_s, u"C.UTF-8"_s};
    // A LANG that is not installed would leave every category "C".
    QTest::newRow("a modifier is kept") << QStringList{unset, unset, u"sr_RS@latin"_s}
                                        << QStringList{u"sr_RS.UTF-8@latin"_s, u"sr_RS.UTF-8@latin"_s, u"sr_RS@latin"_s};
    // LC_ALL overrides the other two, so it is the one that has to change, although both others
    // already name UTF-8.
    QTest::newRow("LC_ALL=C rules") << QStringList{u"C"_s, u"zh_CN.UTF-8"_s, u"zh_CN.UTF-8"_s}
                                    << QStringList{u"C.UTF-8"_s, u"zh_CN.UTF-8"_s, u"zh_CN.UTF-8"_s};
    QTest::newRow("LC_ALL in another codeset") << QStringList{u"zh_CN.GB2312"_s, unset, unset}
                                               << QStringList{u"zh_CN.UTF-8"_s, unset, unset};
    // LC_CTYPE outranks LANG, so its "C" decides and becomes C.UTF-8; the language in LANG is not
    // taken over.
    QTest::newRow("LC_CTYPE=C under a UTF-8 LANG") << QStringList{unset, u"C"_s, u"zh_CN.UTF-8"_s}
                                                   << QStringList{unset, u"C.UTF-8"_s, u"zh_CN.UTF-8"_s};
    // No German locale is compiled, so neither LANG nor a UTF-8 form of it can load. C.UTF-8 is
    // the fallback, put in LC_ALL as well to override the unusable LANG.
    QTest::newRow("a language not installed") << QStringList{unset, unset, u"de_DE.ISO-8859-1"_s}
                                              << QStringList{u"C.UTF-8"_s, u"C.UTF-8"_s, u"de_DE.ISO-8859-1"_s};
    // LC_CTYPE is already right, but LANG cannot load, so LC_ALL takes over the value of LC_CTYPE.
    QTest::newRow("UTF-8, but LANG not installed") << QStringList{unset, u"zh_CN.UTF-8"_s, u"de_DE.UTF-8"_s}
                                                   << QStringList{u"zh_CN.UTF-8"_s, u"zh_CN.UTF-8"_s, u"de_DE.UTF-8"_s};
    // A path would load a locale file of the caller's choosing: refused,
    // though this one is a real UTF-8 locale.
    const QString path = m_locales.filePath(u"zh_CN.UTF-8"_s);
    QTest::newRow("a path") << QStringList{unset, unset, path} << QStringList{u"C.UTF-8"_s, u"C.UTF-8"_s, path};
}

void TestUtf8Locale::choose()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    // Must keep the order of the lists in choose_data(), since the index links the two.
    const char *names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (int i = 0; i < 3; ++i) {
        // Each row sets or clears all three variables, so nothing carries over from the row
        // before.
        if (before[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], before[i].toUtf8());
    }
    platform::chooseUtf8Locale();
    for (int i = 0; i < 3; ++i) {
        // Checked apart from the value: an unset variable reads as a null string, which QCOMPARE
        // holds equal to an empty one.
        QCOMPARE(qEnvironmentVariableIsSet(names[i]), !after[i].isNull());
        QCOMPARE(qEnvironmentVariable(names[i]), after[i]);
    }
}

// What root keeps of a caller's environment (sudo -E): a variable that would
// have a library load or write a file of the caller's choosing goes.
void TestUtf8Locale::rootKeeps_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the C library's conversion modules") << QByteArray("GCONV_PATH") << QByteArray("/tmp/chosen") << false;
    QTest::newRow("the C library's locales") << QByteArray("LOCPATH") << QByteArray("/tmp/chosen") << false;
    QTest::newRow("FreeTDS's log") << QByteArray("TDSDUMP") << QByteArray("/tmp/chosen") << false;
    QTest::newRow("Qt's plugins") << QByteArray("QT_PLUGIN_PATH") << QByteArray("/tmp/chosen") << false;
    QTest::newRow("Firebird's configuration") << QByteArray("FIREBIRD") << QByteArray("/tmp/chosen") << false;
    QTest::newRow("the data-source files") << QByteArray("ODBCSYSINI") << QByteArray("/tmp/chosen") << true;
    QTest::newRow("a locale category") << QByteArray("LC_MESSAGES") << QByteArray("/tmp/chosen") << true;
    QTest::newRow("the display") << QByteArray("DISPLAY") << QByteArray(":0") << true;
    // A VNC server would give root's windows to anyone who connects.
    QTest::newRow("windows served over the network") << QByteArray("QT_QPA_PLATFORM") << QByteArray("vnc:port=5999") << false;
    // The same variable as in the row above but kept, so the decision rests on the value and not
    // just on the name.
    QTest::newRow("windows on the caller's display") << QByteArray("QT_QPA_PLATFORM") << QByteArray("wayland;xcb") << true;
}

void TestUtf8Locale::rootKeeps()
{
    if (::geteuid() != 0)
        QSKIP("only root leaves the caller's environment");
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(bool, kept);
    // The call below strips variables from the test's own process, so the whole environment is
    // saved first.
    const QProcessEnvironment before = QProcessEnvironment::systemEnvironment();
    qputenv(variable.constData(), value);
    platform::keepOnlyRootsEnvironment();
    // Read before the environment is restored, which would wipe out the result.
    const bool isSet = qEnvironmentVariableIsSet(variable.constData());
    // Clears everything and then puts the saved variables back, so that the row's own variable
    // does not linger. The comparison comes last because a failing QCOMPARE returns at once and
    // would skip the restore.
    for (const QString &name : QProcessEnvironment::systemEnvironment().keys())
        qunsetenv(name.toLocal8Bit().constData());
    for (const QString &name : before.keys())
        qputenv(name.toLocal8Bit().constData(), before.value(name).toLocal8Bit());
    QCOMPARE(isSet, kept);
}

QTEST_GUILESS_MAIN(TestUtf8Locale)
#include "tst_utf8_locale.moc"
