#include "helper/registry_helper.h"

#include "platform/registry/environment.h"
#include "platform/registry/locked_file.h"
#include "platform/registry/odbc_keys.h"
#include "platform/registry/reg_batch.h"
#include "platform/registry/reg_document.h"
#include "platform/registry/trust.h"

#include <QDir>

#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::RegistryBatch;
using platform::Status;

namespace helper {
namespace {

enum class Area { DataSources, Drivers, Profiles };

struct Place
{
    Area area;
    QStringList below; // the names below the area's key
};

QString withoutTrailingSeparator(QString key)
{
    if (key.endsWith(u'\\'))
        key.chop(1);
    return key;
}

// The part of the key below prefix, or nothing when it is not below it.
std::optional<QStringList> below(const QString &key, const QString &prefix)
{
    const QString root = withoutTrailingSeparator(prefix) + u'\\';
    if (!key.startsWith(root, Qt::CaseInsensitive) || key.size() == root.size())
        return std::nullopt;
    return key.sliced(root.size()).split(u'\\');
}

std::optional<Place> place(const QString &key)
{
    const QString k = withoutTrailingSeparator(key);
    if (auto names = below(k, platform::dataSourceKey(QString())))
        return Place{Area::DataSources, *names};
    if (auto names = below(k, platform::driverKey(QString())))
        return Place{Area::Drivers, *names};
    if (auto names = below(k, platform::toolsKey() + u"\\TETHRA"_s))
        return Place{Area::Profiles, *names};
    return std::nullopt;
}

bool sameName(const QString &a, QLatin1StringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Status rootOnlyFile(const QString &path)
{
    if (QDir::isAbsolutePath(path) && platform::onlyRootCanChange(path))
        return {};
    return Status::failure(u"文件 \"%1\" 不是只有 root 可以修改的现有普通文件 (需要绝对路径)"_s.arg(path));
}

// The program of a command line: the quoted text at its start, or its first word.
QString programOf(const QString &commandLine)
{
    if (commandLine.startsWith(u'"')) {
        const qsizetype end = commandLine.indexOf(u'"', 1);
        return end < 0 ? QString() : commandLine.mid(1, end - 1);
    }
    return commandLine.section(u' ', 0, 0);
}

// Values that name a file a driver or the driver manager loads or starts.
Status checkFileValue(Area area, const QString &name, const QString &text)
{
    for (const auto writes : {"TraceFile"_L1, "TraceLibrary"_L1, "DumpFile"_L1})
        if (sameName(name, writes))
            return Status::failure(u"值 \"%1\" 会让驱动程序写入或加载它指定的文件, 助手程序不写这个值"_s.arg(name));
    const bool library = sameName(name, "Driver"_L1) || sameName(name, "Driver64"_L1) || sameName(name, "Setup"_L1)
                      || sameName(name, "Setup64"_L1);
    if (library && area == Area::Drivers && !text.isEmpty())
        return rootOnlyFile(text);
    if (library && area == Area::DataSources && text.contains(u'/')) // else the name of a driver entry
        return rootOnlyFile(text);
    if (area == Area::DataSources && sameName(name, "Start"_L1))
        return rootOnlyFile(programOf(text));
    return {};
}

Status checkOperation(const RegistryBatch::Operation &op)
{
    using Kind = RegistryBatch::Operation::Kind;
    const auto p = place(op.key);
    if (!p || p->below.contains(QString()))
        return Status::failure(u"注册表键 \"%1\" 不是本工具可以修改的键"_s.arg(op.key));
    const QString &first = p->below.front();
    const bool values = op.kind != Kind::DeleteKey;
    if (values && p->below.size() > 1)
        return Status::failure(u"注册表键 \"%1\" 太深: 这里只有一层键"_s.arg(op.key));
    switch (p->area) {
    case Area::Profiles:
        if (p->below.size() > 1)
            return Status::failure(u"数据库连接名称不能包含 \\ 字符."_s);
        break;
    case Area::Drivers:
        if (sameName(first, "ODBC"_L1))
            return Status::failure(u"odbcinst.ini 的 [ODBC] 节是驱动程序管理器自己的设置, 助手程序不修改它"_s);
        break;
    case Area::DataSources:
        if (!(values && sameName(first, "ODBC Data Sources"_L1)))
            if (Status s = platform::checkDataSourceName(first); !s)
                return s;
        break;
    }
    return op.kind == Kind::SetValue ? checkFileValue(p->area, op.name, op.value.text) : Status();
}

QByteArray answer(const Status &status)
{
    if (status)
        return "OK\n";
    QString reason = status.reason();
    reason.replace(u'\n', u' ').replace(u'\r', u' ');
    return "ERROR " + reason.toUtf8() + '\n';
}

Outcome commitInput(const QByteArray &input)
{
    if (input.size() > maxInputBytes)
        return {1, answer(Status::failure(u"输入超过 1 MiB, 不是本工具的一批修改"_s))};
    QString reason;
    const auto batch = platform::batchFromReg(input, &reason);
    if (!batch)
        return {1, answer(Status::failure(u"输入无法使用: "_s + reason))};
    if (Status s = checkBatch(*batch); !s)
        return {1, answer(s)};
    platform::Registry registry;
    const Status s = registry.commit(*batch);
    return {s ? 0 : 1, answer(s)};
}

// key with everything below it, when it is at or below allowed.
Outcome readKey(const QString &key, const QString &allowed)
{
    const QString k = withoutTrailingSeparator(key);
    if (k.compare(allowed, Qt::CaseInsensitive) != 0 && !below(k, allowed))
        return {1, answer(Status::failure(u"注册表键 \"%1\" 不是本工具可以读取的键"_s.arg(key)))};
    const QString store = platform::Registry::Files::fromEnvironment().store;
    const platform::FileContent content = platform::readWholeFile(store);
    if (content.state == platform::FileContent::State::Unreadable)
        return {1, answer(Status::failure(content.reason))};
    QString reason;
    const auto document = platform::RegDocument::parse(content.bytes, &reason);
    if (!document)
        return {1, answer(Status::failure(u"%1 无法使用: %2"_s.arg(store, reason)))};
    return {0, document->exportKey(k.split(u'\\'))};
}

// Why this process may not act as root, or nothing.
std::optional<Outcome> refusedAsRoot(const QString &program)
{
    if (::geteuid() != 0)
        return Outcome{1, answer(Status::failure(u"%1 只在管理员身份下运行 (由 pkexec 启动)"_s.arg(program)))};
    if (Status s = platform::checkRootEnvironment(); !s)
        return Outcome{1, answer(s)};
    return std::nullopt;
}

} // namespace

Status checkBatch(const RegistryBatch &batch)
{
    for (const auto &op : batch.operations())
        if (Status s = checkOperation(op); !s)
            return s;
    return {};
}

Outcome run(const QStringList &arguments, const QByteArray &input)
{
    if (auto refused = refusedAsRoot(u"norvix-registry-helper"_s))
        return *refused;
    if (arguments.isEmpty())
        return commitInput(input);
    if (arguments.size() == 2 && arguments[0] == u"--read")
        return readKey(arguments[1], platform::toolsKey());
    return {1, answer(Status::failure(u"用法: norvix-registry-helper [--read 注册表键] (一批修改从标准输入读取)"_s))};
}

Outcome readApplications(const QStringList &arguments)
{
    if (auto refused = refusedAsRoot(u"norvix-registry-reader"_s))
        return *refused;
    if (arguments.size() == 1)
        return readKey(arguments[0], platform::applicationsKey());
    return {1, answer(Status::failure(u"用法: norvix-registry-reader 注册表键"_s))};
}

} // namespace helper
