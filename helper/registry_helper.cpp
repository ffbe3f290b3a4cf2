/*
 * Carries out one run of the root helper or of the reader and hands back an Outcome for the
 * calling program to print, log and exit with. Both entry points pass refusedAsRoot before they
 * look at arguments or input. run then goes to commitInput, which turns bytes into text, text into
 * a batch and the batch into a commit, or to readKey, which exports one subtree of the store;
 * readApplications reaches readKey with its own allowed key. A failure at any of these steps ends
 * as exit code 1 with an ERROR line, and a record is filled in only after a successful commit.
 */
#include "helper/registry_helper.h"

#include "platform/registry/environment.h"
#include "platform/registry/locked_file.h"
#include "platform/registry/odbc_keys.h"
#include "platform/registry/reg_batch.h"
#include "platform/registry/reg_document.h"

#include <QSet>

#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::RegistryBatch;
using platform::Status;

namespace helper {
namespace {

QString withoutTrailingSeparator(QString key)
{
    // One separator goes, not all: a key ending in two keeps one and so still has an empty last
    // part when it is split.
    if (key.endsWith(u'\\'))
        key.chop(1);
    return key;
}

QByteArray answer(const Status &status)
{
    if (status)
        return "OK\n";
    QString reason = status.reason();
    // A reason may quote the caller's own key, and a line break in it would turn the one-line
    // answer into two.
    reason.replace(u'\n', u' ').replace(u'\r', u' ');
    return "ERROR " + reason.toUtf8() + '\n';
}

// Who asked: pkexec names the user it authorized for.
QString requester()
{
    const QString uid = qEnvironmentVariable("PKEXEC_UID");
    return uid.isEmpty() ? u"root (未经 pkexec, uid %1)"_s.arg(::getuid()) : u"uid %1"_s.arg(uid);
}

Outcome commitInput(const QByteArray &input)
{
    // main stops reading one byte past the limit, so a longer batch arrives here cut off at
    // 1048577 bytes and must be refused before it is parsed.
    if (input.size() > maxInputBytes)
        return {1, answer(Status::failure(u"输入超过 1 MiB, 不是本工具的一批修改"_s)), {}};
    QString reason;
    // Both steps share reason; the second is skipped when the first fails, so the answer tells of
    // the step that stopped the batch.
    const auto text = platform::completeBatchText(input, &reason);
    const auto batch = text ? platform::batchFromReg(*text, &reason) : std::nullopt;
    if (!batch)
        return {1, answer(Status::failure(u"输入无法使用: "_s + reason)), {}};
    platform::Registry registry;
    registry.checkCommitsAsRoot();
    const Status s = registry.commit(*batch);
    return {s ? 0 : 1, answer(s), s ? batchRecord(*batch, requester()) : QString()};
}

// key with everything below it, when it is at or below allowed.
Outcome readKey(const QString &key, const QString &allowed)
{
    const QString k = withoutTrailingSeparator(key);
    const QString prefix = allowed + u'\\';
    // Comparing with the separator included keeps out a sibling whose name merely starts like
    // allowed. The length test comes first because first() needs that many characters.
    if (!platform::sameIniName(k, allowed)
        && (k.size() <= prefix.size() || !platform::sameIniName(k.first(prefix.size()), prefix)))
        return {1, answer(Status::failure(u"注册表键 \"%1\" 不是本工具可以读取的键"_s.arg(key))), {}};
    const QString store = platform::Registry::Files::fromEnvironment().store;
    const platform::FileContent content = platform::readWholeFile(store);
    if (content.state == platform::FileContent::State::Unreadable)
        return {1, answer(Status::failure(content.reason)), {}};
    QString reason;
    const auto document = platform::RegDocument::parse(content.bytes, &reason);
    if (!document)
        return {1, answer(Status::failure(u"%1 无法使用: %2"_s.arg(store, reason))), {}};
    return {0, document->exportKey(k.split(u'\\')), {}};
}

// Why this process may not act as root, or nothing.
std::optional<Outcome> refusedAsRoot(const QString &program)
{
    if (::geteuid() != 0)
        return Outcome{1, answer(Status::failure(u"%1 只在管理员身份下运行 (由 pkexec 启动)"_s.arg(program))), {}};
    if (Status s = platform::checkRootEnvironment(); !s)
        return Outcome{1, answer(s), {}};
    return std::nullopt;
}

} // namespace

QString batchRecord(const RegistryBatch &batch, const QString &who)
{
    using Kind = RegistryBatch::Operation::Kind;
    // What one syslog record holds, with room for what the system adds.
    constexpr qsizetype maxRecordBytes = 900;
    constexpr qsizetype maxEntryCharacters = 200; // so that more than one key is named
    // One entry per run of operations of one kind on one key, each name once.
    struct Entry
    {
        QString text;
        qsizetype hidden = 0; // names left out
    };
    std::vector<Entry> entries;
    QSet<QString> names; // of the last entry
    const RegistryBatch::Operation *previous = nullptr;
    for (const auto &op : batch.operations()) {
        // Only the operation directly before counts, so sets on A, B and A again give three
        // entries, in batch order.
        const bool same = previous && previous->kind == op.kind && previous->key == op.key;
        previous = &op;
        if (op.kind == Kind::DeleteKey) {
            entries.push_back({u"删除键 "_s + op.key});
        } else if (!same) {
            names = {op.name};
            entries.push_back({(op.kind == Kind::SetValue ? u"设置 "_s : u"删除值 "_s) + op.key + u": "_s + op.name});
        } else if (!names.contains(op.name)) {
            // The name is remembered even when it is then hidden, so a repeated name is counted
            // once.
            names.insert(op.name);
            if (entries.back().text.size() < maxEntryCharacters)
                entries.back().text += u", "_s + op.name;
            else
                ++entries.back().hidden;
        }
    }
    QString record = u"%1 提交的一批修改, %2 项: "_s.arg(who, QString::number(batch.operations().size()));
    const auto rest = [](size_t count) { return u"; 另有 %1 项未列出"_s.arg(count); };
    size_t listed = 0;
    for (const Entry &entry : entries) {
        const QString next = (listed ? u"; "_s : QString()) + entry.text
            + (entry.hidden ? u" 等 (另有 %1 个值)"_s.arg(entry.hidden) : QString());
        // Room is kept for a tail with the full entry count, which has at least as many digits as
        // the real one. Bytes are measured, not characters, since a Chinese character takes three
        // in UTF-8.
        if ((record + next + rest(entries.size())).toUtf8().size() > maxRecordBytes)
            break;
        record += next;
        ++listed;
    }
    if (listed < entries.size())
        record += rest(entries.size() - listed);
    return record;
}

Outcome run(const QStringList &arguments, const QByteArray &input)
{
    if (auto refused = refusedAsRoot(u"norvix-registry-helper"_s))
        return *refused;
    if (arguments.isEmpty())
        return commitInput(input);
    if (arguments.size() == 2 && arguments[0] == u"--read")
        return readKey(arguments[1], platform::toolsKey());
    return {1, answer(Status::failure(u"用法: norvix-registry-helper [--read 注册表键] (一批修改从标准输入读取)"_s)), {}};
}

Outcome readApplications(const QStringList &arguments)
{
    if (auto refused = refusedAsRoot(u"norvix-registry-reader"_s))
        return *refused;
    if (arguments.size() == 1)
        return readKey(arguments[0], platform::applicationsKey());
    return {1, answer(Status::failure(u"用法: norvix-registry-reader 注册表键"_s)), {}};
}

} // namespace helper
