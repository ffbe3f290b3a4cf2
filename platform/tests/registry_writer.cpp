// A second process that writes the registry, for the multi-process tests:
//   registry_writer batches <root-key>            commit batches until killed
//   registry_writer distinct <key> <tag> <count>  commit <count> single values
//   registry_writer spanning                      commit driver + data source pairs until killed
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QTextStream>

using platform::Registry;
using platform::RegistryBatch;

namespace {

// Commits; a failure's reason goes to stderr.
bool committed(Registry &reg, const RegistryBatch &batch)
{
    const auto status = reg.commit(batch);
    if (!status)
        QTextStream(stderr) << status.reason() << '\n';
    return status.ok();
}

// Leaves the loop only on failure: 2 when the subkeys can't be listed, 1 when a commit fails.
int batches(Registry &reg, const QString &root)
{
    for (bool first = true;; first = false) {
        const auto existing = reg.listSubkeys(root);
        if (!existing)
            return 2;
        // The subkey count names the next batch. An empty root gives Batch0; with Crash and Batch0
        // present the next is Batch2, then Batch3, so a restarted writer goes on with unused
        // numbers.
        const QString number = QString::number(existing->size());
        RegistryBatch batch;
        // All ten values of a batch carry the same number. Differing values V1 to V5 under one key
        // therefore show a commit that was applied only in part.
        for (int v = 1; v <= 5; ++v) {
            const QString name = QStringLiteral("V%1").arg(v);
            batch.setString(root + QStringLiteral("\\Crash"), name, number);
            batch.setString(root + QStringLiteral("\\Batch") + number, name, number);
        }
        if (!committed(reg, batch))
            return 1;
        if (first)
            QTextStream(stdout) << "committed" << Qt::endl; // the test kills from here on
    }
}

// Each batch touches two separate branches: Source7 refers to Driver7, so a source without its
// driver shows a split commit. Both prefixes already end in a backslash.
int spanning(Registry &reg)
{
    const QString drivers = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\");
    const QString sources = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\");
    const auto existing = reg.listSubkeys(drivers);
    if (!existing)
        return 2;
    // The keys are counted once, before the loop. With three drivers present the first pair is
    // number 3, and only that first pass prints the marker.
    for (qsizetype n = existing->size();; ++n) {
        const QString number = QString::number(n);
        RegistryBatch batch;
        batch.setString(drivers + QStringLiteral("Driver") + number, QStringLiteral("Driver"), QStringLiteral("/opt/odbc/driver") + number + QStringLiteral(".so"));
        batch.setString(sources + QStringLiteral("Source") + number, QStringLiteral("Driver"), QStringLiteral("Driver") + number);
        if (!committed(reg, batch))
            return 1;
        if (n == existing->size())
            QTextStream(stdout) << "committed" << Qt::endl;
    }
}

// Commits each value on its own: tag a with count 3 writes a0, a1 and a2. Processes that share a
// key need tags whose names can't coincide, such as a and b. A count of 0 writes nothing and
// succeeds.
int distinct(Registry &reg, const QString &key, const QString &tag, int count)
{
    for (int n = 0; n < count; ++n) {
        if (const auto status = reg.setString(key, tag + QString::number(n), QString::number(n)); !status) {
            QTextStream(stderr) << status.reason() << '\n';
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Registry reg;
    // The sizes include the program name, so "batches" with its root key makes 3. A wrong count
    // falls through to the usage text and exit code 2.
    if (args.size() == 3 && args[1] == QLatin1String("batches"))
        return batches(reg, args[2]);
    if (args.size() == 2 && args[1] == QLatin1String("spanning"))
        return spanning(reg);
    if (args.size() == 5 && args[1] == QLatin1String("distinct"))
        return distinct(reg, args[2], args[3], args[4].toInt());
    QTextStream(stderr) << "usage: registry_writer batches <root> | distinct <key> <tag> <count> | spanning\n";
    return 2;
}
