/*
 * Keeps the connection profiles in the registry, with user and password passing through uf_encode
 * on the way in and uf_decode on the way out. profileWrites and profileRemoval only build batches,
 * so a caller can append further writes and commit them together; deleteProfile commits at once.
 * Ask profileProblem before profileWrites, which encodes whatever it is given.
 */
#include "tethra/profile_store.h"

#include "platform/registry/registry.h"
#include "tethra/codec.h"

using namespace Qt::StringLiterals;

namespace tethra {

namespace {

QString readOrEmpty(platform::Registry &registry, const QString &key, const QString &name)
{
    return registry.getString(key, name).value_or(QString());
}

} // namespace

QString profilesKey()
{
    return u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\"_s;
}

std::optional<QStringList> listProfiles(platform::Registry &registry)
{
    return registry.listSubkeys(profilesKey());
}

Profile readProfile(platform::Registry &registry, const QString &name)
{
    const QString key = profilesKey() + name;
    Profile profile;
    profile.serverType = readOrEmpty(registry, key, u"Server_Type"_s);
    profile.user = uf_decode(readOrEmpty(registry, key, u"DB_User"_s));
    profile.password = uf_decode(readOrEmpty(registry, key, u"DB_PWD"_s));
    profile.server = readOrEmpty(registry, key, u"DB_Server"_s);
    profile.database = readOrEmpty(registry, key, u"DB_Name"_s);
    return profile;
}

QString profileNameProblem(const QString &name)
{
    // A backslash separates registry keys: "a\b" would be stored as key b below a, and
    // listProfiles would show only a.
    if (name.contains(u'\\'))
        return u"数据库连接名称不能包含 \\ 字符."_s;
    return QString();
}

QString profileProblem(const QString &name, const Profile &profile)
{
    if (const QString problem = profileNameProblem(name); !problem.isEmpty())
        return problem;
    const auto rule = u"最多20个字符, 只能使用英文字母、数字、空格和常用符号."_s;
    // Only user and password are tested, because the other three fields are stored as they are,
    // without encoding.
    if (!encodesFaithfully(profile.user))
        return u"登陆用户无法保存: "_s + rule;
    if (!encodesFaithfully(profile.password))
        return u"登陆密码无法保存: "_s + rule;
    return QString();
}

platform::RegistryBatch profileWrites(const QString &name, const Profile &profile)
{
    const QString key = profilesKey() + name;
    platform::RegistryBatch batch;
    // The value names must stay those readProfile asks for: a name it does not find reads back as
    // an empty field, with no error.
    batch.setString(key, u"Server_Type"_s, profile.serverType);
    batch.setString(key, u"DB_User"_s, uf_encode(profile.user));
    batch.setString(key, u"DB_PWD"_s, uf_encode(profile.password));
    batch.setString(key, u"DB_Server"_s, profile.server);
    batch.setString(key, u"DB_Name"_s, profile.database);
    return batch;
}

platform::RegistryBatch profileRemoval(const QString &name)
{
    platform::RegistryBatch batch;
    batch.deleteKey(profilesKey() + name);
    return batch;
}

platform::Status deleteProfile(platform::Registry &registry, const QString &name)
{
    if (name.isEmpty())
        return platform::Status::failure(u"没有选中的数据库连接."_s);
    return registry.commit(profileRemoval(name));
}

} // namespace tethra
