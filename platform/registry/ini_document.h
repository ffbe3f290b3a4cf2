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

    // A section or value name in UTF-8 as a key: ASCII letters match in
    // either case, as the driver manager compares, without a folded copy of
    // every name.
    struct SectionKey
    {
        QByteArray utf8;
        friend bool operator==(const SectionKey &a, const SectionKey &b);
        friend size_t qHash(const SectionKey &key, size_t seed);
    };

private:
    // A line with its line end (the file's last may have none): a piece of
    // the text as read, or its own bytes once added or changed. A removed
    // line stays as a gap, so that no line below it moves.
    struct Line
    {
        qsizetype start = 0;
        qsizetype size = 0;
        QByteArray own;
        bool gone = false;
    };
    // A read needs only where each section lies; its lines are split out the
    // first time it is edited, and an edit then touches that section alone,
    // its names found through its own index: a batch costs what it changes,
    // not what the file or the section holds.
    struct Section
    {
        QByteArray name; // as written, trimmed; read ones point into the text
        qsizetype start = 0; // its bytes in the text, "[name]" first, while not split
        qsizetype end = 0;
        bool split = false; // its lines are in lines
        QList<Line> lines; // "[name]" first
        QHash<SectionKey, int> entries; // split: a name -> the line of its first "key=value"
        QHash<int, int> nextEntry; // split, repeated names only: a line -> the next line of its name
        int lastEntry = -1; // split: index in lines of the section's last "key=value" line
        int nextSame = -1; // the next section of the same name
        bool live = true; // false: the lines before the first "[name]", or the comments a removal kept
        bool read = true; // the first of its name, the one the driver manager reads
    };
    // The section's lines in order, split or not: visit(index, text) until it returns false.
    template<typename Visit>
    void forEachLine(const Section &s, Visit visit) const;

    explicit IniDocument(Names names) : m_names(names) { }
    bool index(QString *reason);
    const Section *section(const QString &name) const;
    Section *section(const QString &name);
    Section &split(Section &s);
    QByteArrayView text(const Line &line) const;
    QByteArrayView header(const Section &s) const;
    bool holdsNothing(const Section &s) const;
    // The first "key=value" line of key (UTF-8) and its text; -1 when there is none.
    std::pair<int, QByteArrayView> entryLine(const Section &s, QByteArrayView key) const;
    std::optional<QString> value(const Section &s, QByteArrayView key) const;
    Status checkSectionName(const QString &name) const;
    static Line ownBytes(const QByteArray &bytes);
    Line ownLine(const QByteArray &content) const; // with the file's line end
    void endLine(Line &line) const;
    void appendSection(const QByteArray &name, const QByteArray &entry);
    Status checkFirstHeader();

    Names m_names;
    QByteArray m_text; // the file as read
    QByteArray m_eol = "\n"; // line end used for new lines
    QList<Section> m_sections; // file order, the lines before any "[name]" first; removed ones stay, so no index moves
    QHash<SectionKey, int> m_sectionIndex; // name -> first live section of that name
    int m_firstLive = 1; // no live section lies before it
};

} // namespace platform
