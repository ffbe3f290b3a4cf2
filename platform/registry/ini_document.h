#pragma once

#include "platform/registry/registry_document.h"

#include <QByteArray>
#include <QHash>
#include <QList>

namespace platform {

// An ODBC INI file (odbc.ini, odbcinst.ini) as a registry key: sections are its
// subkeys, "key=value" lines its values. Edits touch only the lines they change,
// so comments, unknown sections, spacing and CRLF line ends survive. Every name
// and value is refused unless the driver manager would read it back exactly.
class IniDocument : public RegistryDocument
{
public:
    enum class Names { Plain, DataSources }; // DataSources: section names are DSN names

    // Parses the bytes of a file; nothing (and a reason) when they cannot be
    // parsed faithfully.
    static std::unique_ptr<IniDocument> parse(const QByteArray &bytes, Names names, QString *reason);

    std::unique_ptr<RegistryDocument> clone() const override;
    QByteArray serialize() const override;
    std::optional<QString> stringValue(const QStringList &key, const QString &name) const override;
    std::optional<QStringList> subkeys(const QStringList &key) const override;
    std::optional<QList<SubkeyString>> subkeyStrings(const QStringList &key, const QString &name) const override;
    Status setValue(const QStringList &key, const QString &name, const RegistryValue &value) override;
    Status removeKey(const QStringList &key) override;
    Status removeValue(const QStringList &key, const QString &name) override;

    // The values of a section in file order, the first of repeated names only;
    // nothing when there is no such section.
    std::optional<QList<std::pair<QString, QString>>> sectionValues(const QString &section) const;

    // A section name in UTF-8 as a key: ASCII letters match in either case,
    // as the driver manager compares, without a folded copy of every name.
    struct SectionKey
    {
        QByteArray utf8;
        friend bool operator==(const SectionKey &a, const SectionKey &b);
        friend size_t qHash(const SectionKey &key, size_t seed);
    };

private:
    struct Section
    {
        QByteArray name; // as written, trimmed
        int header = 0; // line index of "[name]"
        int end = 0; // one past the last line of the section
        int lastEntry = -1; // line index of the section's last "key=value" line
        bool read = true; // the first of its name, the one the driver manager reads
    };

    explicit IniDocument(Names names) : m_names(names) { }
    bool index(QString *reason);
    const Section *section(const QString &name) const;
    int lineCount() const { return int(m_starts.size()) - 1; }
    QByteArrayView line(int i) const;
    int entryLine(const Section &s, QByteArrayView key) const;
    std::optional<QString> value(const Section &s, QByteArrayView key) const;
    Status checkSectionName(const QString &name) const;
    void insertLine(int at, const QByteArray &content);
    void replaceLine(int i, const QByteArray &bytes);
    void removeLine(int i);
    void moveStarts(int from, qsizetype by);

    Names m_names;
    QByteArray m_text; // every byte of the file, edits included
    QList<qsizetype> m_starts; // where each line (with its own line end) starts, then the end
    QByteArray m_eol = "\n"; // line end used for new lines
    QList<Section> m_sections; // file order
    QHash<SectionKey, int> m_sectionIndex; // name -> first section of that name
};

} // namespace platform
