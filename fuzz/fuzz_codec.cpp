// A user or password that the profile codec accepts comes back unchanged, and
// decoding any stored text never fails.
#include "fuzz_check.h"
#include "tethra/codec.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)tethra::uf_decode(text);
    if (tethra::encodesFaithfully(text)) {
        const QString encoded = tethra::uf_encode(text);
        FUZZ_CHECK(encoded.size() == 3 * text.size());
        FUZZ_CHECK(tethra::uf_decode(encoded) == text);
    }
    return 0;
}
