// The root helper's whole input path (the end line, the parse, the checks of
// what root writes, the edits of the documents, the atomic replace) on files
// of a sandbox of its own: the answer is one line, OK or ERROR; a refused
// batch leaves every file as it was, and what is written reads back. Run as
// root, as the helper runs; otherwise every input is refused at once.
#include "fuzz_check.h"
#include "helper/registry_helper.h"
#include "platform/registry/ini_document.h"
#include "platform/registry/reg_document.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QByteArray odbcIni = "; kept\n[SALE1]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so\nDatabaseName=SALE1\n";
const QByteArray odbcinstIni = "[ODBC]\nTrace=No\n[MDB]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so\n";
const QByteArray store = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n"
                         "\"DB_Name\"=\"erp\"\n";

QTemporaryDir *sandbox;

QString file(const char *name)
{
    return sandbox->filePath(QString::fromLatin1(name));
}

void write(const char *name, const QByteArray &bytes)
{
    QFile f(file(name));
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
}

QByteArray read(const char *name)
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    sandbox = new QTemporaryDir;
    FUZZ_CHECK(sandbox->isValid());
    qputenv("ODBCSYSINI", QFile::encodeName(sandbox->path()));
    qputenv("NORVIX_REGISTRY", QFile::encodeName(file("registry.reg")));
    for (const char *name : {"ODBCINI", "ODBCINSTINI", "TMPDIR", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        qunsetenv(name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // An odd first byte: the input as sent. An even one: the rest with a
    // right end line, so the fuzzer gets past it to the parse and the checks.
    QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] % 2 == 0)
        input += ";END " + QByteArray::number(input.size()) + '\n';
    write("odbc.ini", odbcIni);
    write("odbcinst.ini", odbcinstIni);
    write("registry.reg", store);

    const helper::Outcome outcome = helper::run({}, input);
    FUZZ_CHECK(outcome.output.endsWith('\n') && outcome.output.count('\n') == 1);
    if (outcome.output != "OK\n") {
        FUZZ_CHECK(outcome.output.startsWith("ERROR ") && outcome.exitCode == 1 && outcome.record.isEmpty());
        FUZZ_CHECK(read("odbc.ini") == odbcIni && read("odbcinst.ini") == odbcinstIni && read("registry.reg") == store);
        return 0;
    }
    FUZZ_CHECK(outcome.exitCode == 0);
    // Every committed batch leaves one record that syslog takes.
    FUZZ_CHECK(!outcome.record.isEmpty() && outcome.record.toUtf8().size() <= 900);
    QString reason;
    FUZZ_CHECK(platform::IniDocument::parse(read("odbc.ini"), platform::IniDocument::Names::DataSources, &reason));
    FUZZ_CHECK(platform::IniDocument::parse(read("odbcinst.ini"), platform::IniDocument::Names::Plain, &reason));
    FUZZ_CHECK(platform::RegDocument::parse(read("registry.reg"), &reason));
    // The driver manager's own settings are never the helper's to change.
    FUZZ_CHECK(read("odbcinst.ini").startsWith("[ODBC]\nTrace=No\n"));
    return 0;
}
