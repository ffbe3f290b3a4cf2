// The machine store reads back what it writes, and writing twice changes nothing.
#include "fuzz_check.h"
#include "platform/registry/reg_document.h"

#include <QByteArray>

using platform::RegDocument;

// Parses the input, writes it and parses that again; the two writings are compared, not the raw
// input. The edits then go to a clone and are checked through further round trips.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString reason;
    const auto doc = RegDocument::parse(bytes, &reason);
    if (!doc) {
        FUZZ_CHECK(!reason.isEmpty());
        return 0;
    }
    const QByteArray written = doc->serialize();
    const auto again = RegDocument::parse(written, &reason);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->serialize() == written);

    const QStringList key = {QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("SOFTWARE"), QStringLiteral("Fuzz")};
    auto edited = again->clone();
    // Both the name and the data hold a quote and a backslash, so a slip in the escaping of either
    // shows up in the reread.
    FUZZ_CHECK(edited->setValue(key, QStringLiteral("A \"q\" \\"), {platform::RegistryValue::Type::String, QStringLiteral("v\\\"w"), 0}));
    const auto reread = RegDocument::parse(edited->serialize(), &reason);
    FUZZ_CHECK(reread);
    FUZZ_CHECK(reread->stringValue(key, QStringLiteral("a \"Q\" \\")) == QStringLiteral("v\\\"w"));
    FUZZ_CHECK(edited->removeKey(key));
    const auto removed = RegDocument::parse(edited->serialize(), &reason);
    FUZZ_CHECK(removed);
    FUZZ_CHECK(!removed->subkeys(key).has_value());
    return 0;
}
