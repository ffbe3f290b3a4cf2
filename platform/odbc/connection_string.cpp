/*
 * Turns a session's interface name and parameter text into one ConnectTarget, and writes the ODBC
 * parameter text that the same code can read back. connectTarget() rejects interfaces it does not
 * know, parses the parameters and passes them to the translator for that interface; translators
 * that name a driver build their text through DriverString. Nothing connects here and no state is
 * kept between calls, so a failure travels as an Invalid target with its error text.
 * connectionValue() is the quoting rule shared by the writers, DriverString and
 * dataSourceTarget(), which connecting code calls later with a freshly read data source.
 */
#include "platform/odbc/connection_string.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

using Parameters = QHash<QString, QString>; // lower-case name -> value

ConnectTarget invalid(const QString &reason)
{
    // The kind is Invalid by default, so setting the error text is enough for ok() to be false.
    ConnectTarget t;
    t.error = reason;
    return t;
}

bool startsWithCi(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// Connection parameters: Name='value',Name2=value2. Inside quotes a doubled
// quote stands for one. The first of repeated names counts.
std::optional<Parameters> parseParameters(const QString &text)
{
    Parameters out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && text.at(i).isSpace())
            ++i;
    };
    for (;;) {
        skipBlanks();
        // A comma at the very end is accepted, because the text is used up before another name is
        // expected. An empty name anywhere else, as in "a=1,,b=2", fails the whole parse.
        if (i >= n)
            return out;
        qsizetype end = i;
        while (end < n && text.at(end) != QLatin1Char('=') && text.at(end) != QLatin1Char(','))
            ++end;
        // Look-ups elsewhere must use lower-case names, "connectstring" for example, because the
        // names are folded here.
        const QString name = text.mid(i, end - i).trimmed().toLower();
        if (name.isEmpty())
            return std::nullopt;
        i = end;
        QString value;
        // A name with no '=' is kept with an empty value, so contains() still finds it.
        if (i < n && text.at(i) == QLatin1Char('=')) {
            ++i;
            skipBlanks();
            if (i < n && (text.at(i) == QLatin1Char('\'') || text.at(i) == QLatin1Char('"'))) {
                const QChar quote = text.at(i++);
                for (;;) {
                    if (i >= n)
                        return std::nullopt;
                    // A quote ends the value only when no second quote follows. In 'it''s' the
                    // quote after "it" has a twin, so the next step skips one and appends the
                    // other, giving it's; the quote after "s" has none and ends the value.
                    if (text.at(i) == quote && (i + 1 >= n || text.at(i + 1) != quote))
                        break;
                    if (text.at(i) == quote)
                        ++i;
                    value += text.at(i++);
                }
                ++i;
                skipBlanks();
                // Only blanks may stand between the closing quote and the comma. Anything else
                // means that a quote inside the value was not doubled, and a guess would cut the
                // value short.
                if (i < n && text.at(i) != QLatin1Char(','))
                    return std::nullopt;
            } else {
                end = text.indexOf(QLatin1Char(','), i);
                end = end < 0 ? n : end;
                // An unquoted value runs to the next comma and loses its outer blanks; a quoted
                // one keeps both commas and blanks.
                value = text.mid(i, end - i).trimmed();
                i = end;
            }
        }
        if (!out.contains(name))
            out.insert(name, value);
        // At the end of the text this moves i to n + 1, which is why the loop tests i >= n and not
        // equality.
        ++i; // the comma
    }
}

// "name=value;name=value" as OLE DB provider strings and JDBC URL properties
// have it; the value of the first wanted name.
QString listValue(const QString &list, std::initializer_list<const char *> names)
{
    // The order of the list decides, not the order of the wanted names: "Initial
    // Catalog=a;database=b" gives "a". There is no quoting here, so a value ends at the first
    // semicolon.
    for (const QString &item : list.split(QLatin1Char(';'))) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString name = item.left(eq).trimmed();
        for (const char *wanted : names) {
            // An item without '=' has eq = -1, and left(-1) returns the whole item, so the test on
            // eq keeps a bare word from counting as a name.
            if (eq > 0 && name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
                return item.mid(eq + 1).trimmed();
        }
    }
    return {};
}

// A server split in two: the host without IPv6 brackets, and the port as digits, or empty when
// none was written.
struct HostPort
{
    QString host;
    QString port;
};

bool isPort(const QString &text)
{
    // Only ASCII digits pass, and an empty text fails, so "host:" is not split.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// "host", "host:port", "[v6]:port"; SQL Server also writes "host,port".
HostPort splitHostPort(const QString &server, bool commaPort)
{
    // The comma is tried first, and the colon only when there is no comma: "db,1433" gives db and
    // 1433.
    qsizetype cut = commaPort ? server.lastIndexOf(QLatin1Char(',')) : -1;
    if (cut < 0) {
        cut = server.lastIndexOf(QLatin1Char(':'));
        // In "::1" the last colon is followed by a digit and would look like a port, so more than
        // one colon without a leading bracket means no port at all.
        if (!server.startsWith(QLatin1Char('[')) && server.count(QLatin1Char(':')) > 1)
            cut = -1; // a bare IPv6 address
    }
    HostPort hp{server, {}};
    // When the part after the separator is not a number, the whole text stays the host. "[::1]"
    // relies on this: its last colon is followed by "1]", so nothing is cut and only the brackets
    // come off below.
    if (cut > 0 && isPort(server.mid(cut + 1)))
        hp = {server.left(cut), server.mid(cut + 1)};
    if (hp.host.startsWith(QLatin1Char('[')) && hp.host.endsWith(QLatin1Char(']')))
        hp.host = hp.host.mid(1, hp.host.size() - 2);
    return hp;
}

QString driverAttribute(QString driver)
{
    // A closing brace in the driver name is doubled so that it does not end the braced value:
    // "a}b" becomes DRIVER={a}}b}.
    return QStringLiteral("DRIVER={") + driver.replace(QLatin1Char('}'), QStringLiteral("}}")) + QLatin1Char('}');
}

// How a driver reads a value in its connection string, as tried against the
// drivers: FreeTDS takes a braced value up to the first '}' and never undoes
// "}}"; psqlodbc undoes braces for PWD only and keeps them in every other
// value.
enum class Carrier { Tds, Postgres };

// What DriverString::add() needs to know about one value: which characters make the target
// invalid, and whether connectionValue() may wrap the rest.
struct ValueRule
{
    const char *refused; // characters the driver cannot read back
    bool braces; // whether a value may go in braces
};

ValueRule ruleFor(Carrier carrier, bool password)
{
    switch (carrier) {
    case Carrier::Tds:
        return {"}", true};
    case Carrier::Postgres:
        break;
    }
    // The PostgreSQL password has no refused characters because braces can carry them. Other
    // values go in bare, so a semicolon would start a new attribute and must be refused.
    return password ? ValueRule{"", true} : ValueRule{";{}", false};
}

// Builds a DRIVER= string one attribute at a time and remembers the first value that the driver
// could not read back. Calls can be chained without checks between them, since target() alone
// decides whether the text may be used.
class DriverString
{
public:
    DriverString(const QString &driver, Carrier carrier)
        : m_text(driverAttribute(driver))
        , m_carrier(carrier)
    {
    }
    // field names the value for the user; values of our own have none.
    DriverString &add(const char *key, const QString &value, const QString &field = {})
    {
        // The field label also selects the rule: only a value labelled kPasswordField gets the
        // password rule, so a password added under another label would be treated as plain text.
        const ValueRule rule = ruleFor(m_carrier, field == kPasswordField);
        // Values without a field label skip the check, so they must come from a constant or from
        // text already tested, such as the digits of a port. Once a refusal is set, later values
        // cannot replace it.
        for (const char *c = rule.refused; *c && m_refusal.isEmpty() && !field.isEmpty(); ++c)
            if (value.contains(QLatin1Char(*c)))
                m_refusal = QStringLiteral("%1不能包含 %2 字符").arg(field, QString(QLatin1Char(*c)));
        // The value is appended even after a refusal; that text never leaves the object, because
        // target() then returns the error instead.
        m_text += QLatin1Char(';') + QLatin1String(key) + QLatin1Char('=')
            + (rule.braces ? connectionValue(value) : value);
        return *this;
    }
    DriverString &addIfSet(const char *key, const QString &value, const QString &field = {})
    {
        return value.isEmpty() ? *this : add(key, value, field);
    }
    DriverString &login(const SessionProperties &p)
    {
        // Both attributes are written even when empty, unlike those added through addIfSet().
        return add("UID", p.logId, kUserField).add("PWD", p.logPass, kPasswordField);
    }

    ConnectTarget target() const
    {
        if (!m_refusal.isEmpty())
            return invalid(m_refusal);
        ConnectTarget t;
        t.kind = ConnectTarget::Kind::DriverString;
        t.connectionString = m_text;
        // FreeTDS reads the narrow entry points' bytes as Latin-1.
        t.wide = m_carrier == Carrier::Tds;
        return t;
    }

    static inline const QString kUserField = QStringLiteral("登陆用户");
    static inline const QString kPasswordField = QStringLiteral("登陆密码");
    static inline const QString kDatabaseField = QStringLiteral("数据库名称");
    static inline const QString kServerField = QStringLiteral("数据库服务器");

private:
    QString m_text;
    Carrier m_carrier;
    QString m_refusal;
};

// Shared by every interface that reaches its server over TDS. Host db, port 1433 and database
// sales give DRIVER={...};SERVER=db;PORT=1433;DATABASE=sales;UID=u;PWD=p;TDS_Version=7.4; an empty
// port or database leaves its attribute out.
ConnectTarget tds(const SessionConfig &config, const SessionProperties &p, const HostPort &server,
                  const QString &database, const char *tdsVersion)
{
    return DriverString(config.tdsDriver, Carrier::Tds)
        .add("SERVER", server.host, DriverString::kServerField)
        .addIfSet("PORT", server.port)
        .addIfSet("DATABASE", database, DriverString::kDatabaseField)
        .login(p)
        .add("TDS_Version", QLatin1String(tdsVersion))
        .target();
}

// "DSN=d;UID=u;PWD=p" read as attributes, braces honoured; nothing when the
// text is not exactly these three.
std::optional<ConnectTarget> bracedLogin(const QString &text)
{
    static const char *const keys[] = {"DSN", "UID", "PWD"};
    QString values[3];
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (int k = 0; k < 3; ++k) {
        const QString key = QLatin1String(keys[k]) + QLatin1Char('=');
        // The three keys must come in this order with no blanks between them, though their case is
        // free.
        if (text.mid(i, key.size()).compare(key, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        i += key.size();
        if (i < n && text.at(i) == QLatin1Char('{')) {
            for (++i;; ++i) {
                if (i >= n)
                    return std::nullopt;
                if (text.at(i) == QLatin1Char('}')) {
                    if (i + 1 >= n || text.at(i + 1) != QLatin1Char('}'))
                        break;
                    // The first brace of a doubled pair is skipped and the second appended, which
                    // undoes what connectionValue() did.
                    ++i;
                }
                values[k] += text.at(i);
            }
            ++i;
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(';'), i);
            values[k] = text.mid(i, (end < 0 ? n : end) - i);
            i = end < 0 ? n : end;
        }
        if (k < 2 && (i >= n || text.at(i) != QLatin1Char(';')))
            return std::nullopt;
        // Steps over the semicolon after DSN and UID. After PWD it steps past the end, so i is n +
        // 1 when the text was used up exactly.
        ++i;
    }
    // "DSN=d;UID=u;PWD=a;b" stops at the semicolon after "a" and is turned down here; odbc() then
    // splits it at the markers and gets the full password "a;b".
    if (i <= n)
        return std::nullopt; // more text after PWD
    ConnectTarget t;
    t.kind = ConnectTarget::Kind::DataSource;
    t.dataSource = values[0];
    t.user = values[1];
    t.password = values[2];
    return t;
}

ConnectTarget odbc(const Parameters &parameters)
{
    if (!parameters.contains(QStringLiteral("connectstring")))
        return invalid(QStringLiteral("ODBC 连接参数中没有 ConnectString."));
    const QString text = parameters.value(QStringLiteral("connectstring"));
    // Braces are tried first, because the marker search below does not know them and would leave
    // them in the values. An empty data source goes on to the search, which reports it.
    if (std::optional<ConnectTarget> braced = bracedLogin(text); braced && !braced->dataSource.isEmpty())
        return *braced;
    const QString uidMark = QStringLiteral(";UID=");
    const QString pwdMark = QStringLiteral(";PWD=");
    const qsizetype firstUid = text.indexOf(uidMark, 0, Qt::CaseInsensitive);
    // The search starts after the five characters of ";UID=", so a ";PWD=" that stands earlier in
    // the data-source name is passed over.
    const qsizetype pwd = firstUid < 0 ? -1 : text.indexOf(pwdMark, firstUid + 5, Qt::CaseInsensitive);
    if (!startsWithCi(text, QStringLiteral("DSN=")) || pwd < 0) {
        if (text.trimmed().isEmpty())
            return invalid(QStringLiteral("ConnectString 为空."));
        ConnectTarget t;
        t.kind = ConnectTarget::Kind::DriverString;
        t.connectionString = text;
        return t;
    }
    // Starting at pwd - 5 keeps the whole marker in front of ";PWD=", and at least firstUid is
    // found. For "DSN=a;UID=b;UID=c;PWD=p;PWD=q", pwd is 17 and uid is 11: the data source is
    // "a;UID=b", the user "c" and the password "p;PWD=q".
    const qsizetype uid = text.lastIndexOf(uidMark, pwd - 5, Qt::CaseInsensitive);
    ConnectTarget t;
    t.kind = ConnectTarget::Kind::DataSource;
    t.dataSource = text.mid(4, uid - 4);
    t.user = text.mid(uid + 5, pwd - uid - 5);
    t.password = text.mid(pwd + 5);
    if (t.dataSource.isEmpty())
        return invalid(QStringLiteral("ConnectString 中没有数据源名称."));
    return t;
}

const QString kPostgresUrl = QStringLiteral("jdbc:postgresql://");
const QString kSqlServerUrl = QStringLiteral("jdbc:sqlserver://");
const QString kFirebirdUrl = QStringLiteral("jdbc:firebirdsql:");

ConnectTarget badUrl(const QString &form)
{
    return invalid(QStringLiteral("JDBC URL 的格式应为 %1.").arg(form));
}

ConnectTarget postgres(const SessionProperties &p, const SessionConfig &config, const QString &url)
{
    const QString rest = url.mid(kPostgresUrl.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (!startsWithCi(url, kPostgresUrl) || slash < 0)
        return badUrl(kPostgresUrl + QStringLiteral("server/database"));
    const HostPort server = splitHostPort(rest.left(slash), false);
    // psqlodbc's own statement rollback ("-2") undoes the whole transaction
    // when the server cannot parse a statement; "-0" leaves it to the session.
    ConnectTarget t = DriverString(config.postgresDriver, Carrier::Postgres)
                          .add("SERVER", server.host, DriverString::kServerField)
                          .addIfSet("PORT", server.port)
                          .add("DATABASE", rest.mid(slash + 1), DriverString::kDatabaseField)
                          .add("PROTOCOL", QStringLiteral("7.4-0"))
                          .login(p)
                          .target();
    // Needed together with the "-0" above: with the driver's own rollback off, the session has to
    // undo a failed statement itself.
    t.statementSavepoints = true;
    return t;
}

ConnectTarget sqlServer(const SessionProperties &p, const SessionConfig &config, const QString &url)
{
    if (!startsWithCi(url, kSqlServerUrl))
        return badUrl(kSqlServerUrl + QStringLiteral("server;databaseName=database"));
    const QString rest = url.mid(kSqlServerUrl.size());
    const qsizetype semicolon = rest.indexOf(QLatin1Char(';'));
    const QString server = semicolon < 0 ? rest : rest.left(semicolon);
    const QString properties = semicolon < 0 ? QString() : rest.mid(semicolon + 1);
    // The port is only looked for after a colon, as a JDBC URL writes it. Without a database
    // property, DATABASE is left out of the string.
    return tds(config, p, splitHostPort(server, false), listValue(properties, {"databaseName", "database"}),
               "7.4");
}

// Firebird's own client takes the database as host/port:path and the login
// apart from it, so no value can change another.
ConnectTarget firebird(const SessionProperties &p, const QString &url)
{
    const ConnectTarget bad = badUrl(kFirebirdUrl + QStringLiteral("//server/path"));
    if (!startsWithCi(url, kFirebirdUrl) || url.size() == kFirebirdUrl.size())
        return bad;
    QString dbname = url.mid(kFirebirdUrl.size()); // already server/port:path
    // "//srv:3051/data/x.fdb" becomes "srv/3051:data/x.fdb". The slash after the server is only a
    // separator, so an absolute path needs a second one: "//srv//data/x.fdb" gives
    // "srv:/data/x.fdb".
    if (dbname.startsWith(QStringLiteral("//"))) {
        const QString rest = dbname.mid(2);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (slash < 0)
            return bad;
        const HostPort server = splitHostPort(rest.left(slash), false);
        const QString path = rest.mid(slash + 1);
        if (server.host.isEmpty())
            return bad; // a profile's database is always on a server
        dbname = server.port.isEmpty() ? server.host + QLatin1Char(':') + path
                                       : server.host + QLatin1Char('/') + server.port + QLatin1Char(':') + path;
    }
    ConnectTarget t;
    t.kind = ConnectTarget::Kind::Firebird;
    t.database = dbname;
    t.user = p.logId;
    t.password = p.logPass;
    return t;
}

ConnectTarget jdbc(const SessionProperties &p, const SessionConfig &config, const Parameters &parameters)
{
    const QString driver = parameters.value(QStringLiteral("driver")).trimmed();
    // A blank at the end belongs to the database name.
    QString url = parameters.value(QStringLiteral("url"));
    // Only leading blanks go, so that the prefix tests match; trimmed() would also take the one at
    // the end.
    url.remove(0, std::find_if(url.cbegin(), url.cend(), [](QChar c) { return !c.isSpace(); }) - url.cbegin());
    if (driver == QLatin1String("org.postgresql.Driver"))
        return postgres(p, config, url);
    if (driver == QLatin1String("com.microsoft.sqlserver.jdbc.SQLServerDriver"))
        return sqlServer(p, config, url);
    if (driver == QLatin1String("org.firebirdsql.jdbc.FBDriver"))
        return firebird(p, url);
    if (driver.isEmpty())
        return invalid(QStringLiteral("JDBC 连接参数中没有 Driver."));
    return invalid(QStringLiteral("不支持 JDBC 驱动 \"%1\".").arg(driver));
}

bool isSqlServerProvider(const QString &provider)
{
    // The version suffix after the dot is dropped and the case folded, so "SQLNCLI11.1" is
    // compared as SQLNCLI11 and matches by its prefix.
    const QString name = provider.section(QLatin1Char('.'), 0, 0).toUpper();
    return name == QLatin1String("SQLOLEDB") || name == QLatin1String("MSOLEDBSQL")
        || name.startsWith(QLatin1String("SQLNCLI"));
}

ConnectTarget oleDb(const SessionProperties &p, const SessionConfig &config, const Parameters &parameters)
{
    const QString provider = parameters.value(QStringLiteral("provider")).trimmed();
    if (provider.isEmpty())
        return invalid(QStringLiteral("OLE DB 连接参数中没有 PROVIDER."));
    if (!isSqlServerProvider(provider))
        return invalid(QStringLiteral("不支持 OLE DB 提供程序 \"%1\".").arg(provider));
    // The session's server stands in only when the parameter is absent; one that is present but
    // empty stays empty. The database below differs: an empty value there also falls back to the
    // session's.
    const QString server = parameters.value(QStringLiteral("datasource"), p.serverName);
    QString database = listValue(parameters.value(QStringLiteral("providerstring")),
                                 {"database", "Initial Catalog"});
    if (database.isEmpty())
        database = p.database;
    return tds(config, p, splitHostPort(server, true), database, "7.4");
}

} // namespace

// Wraps a value in braces only when it holds a semicolon, brace or equals sign, or has a blank at
// either end: "a;b" becomes {a;b}, and "a}b" becomes {a}}b}. A value that comes back unchanged
// counts as plain in dataSourceTarget(), so a change to this rule also changes which data sources
// are connected by a full string.
QString connectionValue(const QString &value)
{
    const bool special = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{'))
        || value.contains(QLatin1Char('}')) || value.contains(QLatin1Char('='));
    const bool padded = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    if (!special && !padded)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}

namespace {

QString connectStringParameter(QString text)
{
    // Doubling the quote is the inverse of parseParameters(), which takes one of each pair away.
    return QStringLiteral("ConnectString='") + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

QString odbcConnectParameters(const QString &dataSource, const QString &user, const QString &password)
{
    // Password "a;b" gives ConnectString='DSN=d;UID=u;PWD={a;b}'. The order DSN, UID, PWD must
    // stay, because bracedLogin() accepts no other.
    return connectStringParameter(QStringLiteral("DSN=") + connectionValue(dataSource) + QStringLiteral(";UID=")
                                  + connectionValue(user) + QStringLiteral(";PWD=") + connectionValue(password));
}

QString odbcDataSourceParameters(const QString &dataSource)
{
    return connectStringParameter(QStringLiteral("DSN=") + connectionValue(dataSource));
}

// Every value is appended bare, so each must be plain first. When no driver was found, or one
// value is not plain, the result is empty and the caller falls back to SQLConnect with the
// original target.
std::optional<ConnectTarget> dataSourceTarget(const ConnectTarget &target, const DataSourceLookup &found)
{
    const auto plain = [](const QString &value) { return connectionValue(value) == value; };
    if (target.kind != ConnectTarget::Kind::DataSource || found.driver.isEmpty() || !plain(target.dataSource)
        || !plain(target.user) || !plain(target.password))
        return std::nullopt;
    const auto is = [](const QString &key, const char *name) {
        return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    ConnectTarget whole;
    whole.kind = ConnectTarget::Kind::DriverString;
    whole.connectionString = driverAttribute(found.driver);
    QString database;
    bool dbq = false;
    for (const auto &[key, value] : found.attributes) {
        // One such attribute gives up the whole string; leaving just that one out would connect
        // with different settings than the data source has.
        if (!plain(key) || !plain(value))
            return std::nullopt;
        if (is(key, "Database"))
            database = value;
        dbq = dbq || is(key, "DBQ");
        // The login given wins over the data source's own.
        if (!(is(key, "UID") && !target.user.isEmpty()) && !(is(key, "PWD") && !target.password.isEmpty()))
            whole.connectionString += QLatin1Char(';') + key + QLatin1Char('=') + value;
    }
    // Without a data source the MDB driver finds its file by DBQ only; the
    // other drivers pass over a name they do not know.
    if (!database.isEmpty() && !dbq)
        whole.connectionString += QStringLiteral(";DBQ=") + database;
    // The loop has already dropped the data source's own UID when a user is given, so the name
    // appears once. With an empty user the stored one was copied and stays in force; PWD works the
    // same way.
    if (!target.user.isEmpty())
        whole.connectionString += QStringLiteral(";UID=") + target.user;
    if (!target.password.isEmpty())
        whole.connectionString += QStringLiteral(";PWD=") + target.password;
    // FreeTDS reads the narrow entry points' bytes as Latin-1.
    whole.wide = found.driver.contains(QLatin1String("tds"), Qt::CaseInsensitive);
    return whole;
}

ConnectTarget connectTarget(const SessionProperties &properties, const SessionConfig &config)
{
    const QString dbms = properties.dbms.trimmed();
    if (dbms.isEmpty())
        return invalid(QStringLiteral("未设置数据库接口."));
    // Tested before the list of known interfaces, so that any name containing Oracle gets the
    // message about the client and not the general one.
    if (dbms.contains(QLatin1String("Oracle"), Qt::CaseInsensitive))
        return invalid(QStringLiteral("数据库接口 \"%1\" 需要 Oracle 客户端, 本系统没有安装.")
                           .arg(dbms));
    const auto is = [&](const char *name) { return dbms.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    const bool known = is("ODBC") || is("JDBC") || is("OLE DB") || is("SNC SQL Native Client(OLE DB)")
        || is("SYC Adaptive Server Enterprise");
    // Checked before the parameters are parsed, so an unknown interface is reported even when its
    // parameter text is also malformed.
    if (!known)
        return invalid(QStringLiteral("不支持数据库接口 \"%1\".").arg(dbms));

    const std::optional<Parameters> parameters = parseParameters(properties.dbParm);
    if (!parameters)
        return invalid(QStringLiteral("无法读取连接参数: 引号中的值没有结束, 或其后还有多余的文字."));
    if (is("ODBC"))
        return odbc(*parameters);
    if (is("JDBC"))
        return jdbc(properties, config, *parameters);
    if (is("OLE DB"))
        return oleDb(properties, config, *parameters);
    const HostPort server = splitHostPort(properties.serverName, true);
    // Sybase speaks TDS 5.0, while the Microsoft servers use 7.x, and its database comes from the
    // session alone.
    if (is("SYC Adaptive Server Enterprise"))
        return tds(config, properties, server, properties.database, "5.0");
    // What remains is the SQL Native Client interface, where a Database parameter takes precedence
    // over the session's database.
    return tds(config, properties, server, parameters->value(QStringLiteral("database"), properties.database),
               "7.4");
}

} // namespace platform
