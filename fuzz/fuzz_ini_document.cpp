// An ODBC INI file is kept byte for byte, and what we write into it reads back.
#include "fuzz_check.h"
#include "platform/registry/ini_document.h"

#include <QByteArray>

using platform::IniDocument;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The same bytes are tried under both naming modes, and each mode may accept or refuse them on
    // its own.
    for (const auto names : {IniDocument::Names::Plain, IniDocument::Names::DataSources}) {
        QString reason;
        const auto doc = IniDocument::parse(bytes, names, &reason);
        if (!doc) {
            // A refusal is a valid outcome, but it has to say why.
            FUZZ_CHECK(!reason.isEmpty());
            continue;
        }
        FUZZ_CHECK(doc->serialize() == bytes);
        const QStringList sections = doc->subkeys({}).value_or(QStringList());
        for (const QString &section : sections)
            FUZZ_CHECK(doc->sectionValues(section).has_value());

        // Edits go to clones, so doc stays as parsed and can serve as the reference for the later
        // checks.
        auto edited = doc->clone();
        const QString section = sections.isEmpty() ? QStringLiteral("Fuzz") : sections.front();
        // The edit may be refused, and then there is nothing to read back.
        if (edited->setValue({section}, QStringLiteral("Driver"), {platform::RegistryValue::Type::String, QStringLiteral("x y"), 0})) {
            const auto again = IniDocument::parse(edited->serialize(), names, &reason);
            FUZZ_CHECK(again);
            // Written as "Driver" and looked up as "driver": value names have to match whatever
            // their case.
            FUZZ_CHECK(again->stringValue({section}, QStringLiteral("driver")) == QStringLiteral("x y"));
        }
        if (!sections.isEmpty()) {
            // Every value of that name goes, the rest of the file reads as before.
            auto removed = doc->clone();
            // Removal has to report success even when the section holds no such value, since the
            // input decides whether one is there.
            FUZZ_CHECK(removed->removeValue({section}, QStringLiteral("Driver")));
            const auto again = IniDocument::parse(removed->serialize(), names, &reason);
            FUZZ_CHECK(again);
            FUZZ_CHECK(!again->stringValue({section}, QStringLiteral("DRIVER")).has_value());
            // Taking out a value must not drop, add or reorder sections, not even when it was the
            // section's only one.
            FUZZ_CHECK(again->subkeys({}) == doc->subkeys({}));
        }
        // A throwaway clone finds out whether this section can be removed at all; if so, the same
        // removal on a fresh clone has to succeed as well.
        if (!sections.isEmpty() && doc->clone()->removeKey({sections.back()})) {
            auto removed = doc->clone();
            FUZZ_CHECK(removed->removeKey({sections.back()}));
            const auto again = IniDocument::parse(removed->serialize(), names, &reason);
            FUZZ_CHECK(again);
            // No value at all, rather than an empty list, is how a section that does not exist is
            // told from one without subkeys.
            FUZZ_CHECK(!again->subkeys({sections.back()}).has_value());
            // Added again after its removal: one section of that name, at the end.
            if (removed->setValue({sections.back()}, QStringLiteral("Driver"), {platform::RegistryValue::Type::String, QStringLiteral("z"), 0})) {
                const auto back = IniDocument::parse(removed->serialize(), names, &reason);
                FUZZ_CHECK(back);
                FUZZ_CHECK(back->subkeys({}).value_or(QStringList()).endsWith(sections.back()));
                FUZZ_CHECK(back->stringValue({sections.back()}, QStringLiteral("Driver")) == QStringLiteral("z"));
            }
        }
    }
    return 0;
}
