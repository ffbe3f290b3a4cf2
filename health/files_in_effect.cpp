/*
 * Works out which configuration files apply and whether each can be used, before any entry is
 * checked. readFiles fills one status record per file through readIni and keeps the two parsed
 * system documents for the layers. The user's file is parsed for its status only, and the store's
 * status comes from the caller. Files::role then finds a record by its role.
 */
#include "health/health_check.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace platform::health {
namespace {

// A missing file is read as empty, by the driver manager as by the tools.
std::shared_ptr<const IniDocument> readIni(FileInEffect &file, IniDocument::Names names)
{
    // Existence is tested first because a missing file and an unreadable one both return null;
    // only file.ok and file.detail tell them apart.
    QFile in(file.path);
    if (!in.exists()) {
        file.ok = true;
        file.detail = u"不存在 (视为空)"_s;
        return nullptr;
    }
    if (!QFileInfo(file.path).isFile() || !in.open(QIODevice::ReadOnly)) {
        file.detail = u"无法读取: "_s + (in.errorString().isEmpty() ? u"不是普通文件"_s : in.errorString());
        return nullptr;
    }
    QString reason;
    std::shared_ptr<const IniDocument> document = IniDocument::parse(in.readAll(), names, &reason);
    if (!document) {
        file.detail = u"无法解析: "_s + reason;
        return nullptr;
    }
    file.ok = true;
    // The empty path stands for the root, so its subkeys are the sections counted here.
    file.detail = u"可读, %1 节"_s.arg(document->subkeys({}).value_or(QStringList()).size());
    return document;
}

QString userOdbcIni()
{
    // ODBCINI wins as soon as it is set, even to an empty string; HOME is used only when it is not
    // set.
    return qEnvironmentVariableIsSet("ODBCINI") ? qEnvironmentVariable("ODBCINI")
                                                : qEnvironmentVariable("HOME") + u"/.odbc.ini"_s;
}

} // namespace

const FileInEffect &Files::role(const QString &name) const
{
    for (const FileInEffect &file : inEffect)
        if (file.role == name)
            return file;
    // An unknown role gets a shared blank record with ok false, so the reference is valid for
    // callers that don't test for a match.
    static const FileInEffect none;
    return none;
}

Files readFiles(const Registry::Files &files, const std::optional<QString> &storeUnreadable)
{
    Files out;
    FileInEffect odbcIni{u"odbc.ini"_s, files.odbcIni, false, {}};
    out.odbcIni = readIni(odbcIni, IniDocument::Names::DataSources);
    FileInEffect odbcinstIni{u"odbcinst.ini"_s, files.odbcinstIni, false, {}};
    out.odbcinstIni = readIni(odbcinstIni, IniDocument::Names::Plain);
    FileInEffect user{u"user odbc.ini"_s, userOdbcIni(), false, {}};
    readIni(user, IniDocument::Names::DataSources);
    const bool storeThere = QFileInfo::exists(files.store);
    FileInEffect store{u"machine store"_s, files.store, !storeUnreadable,
                       storeUnreadable ? u"无法读取: "_s + *storeUnreadable
                                       : storeThere ? u"可读"_s : u"不存在 (视为空)"_s};
    // The records are copied here, so this has to stay after the readIni calls that fill them in.
    out.inEffect = {odbcIni, odbcinstIni, user, store};
    return out;
}

} // namespace platform::health
