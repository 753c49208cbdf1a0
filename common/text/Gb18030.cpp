/*
 * Converts between QString and GB18030 bytes through ICU and counts GB18030 byte lengths. encode
 * and decode share one converter per thread, reset it before each use, and fall back to UTF-8 when
 * ICU cannot open GB18030. isValid opens a converter of its own that stops at the first bad
 * sequence. byteLength sums lengths taken from charByteLength, which answers ASCII, surrogate
 * pairs and the common CJK block without the codec.
 */
#include "common/text/Gb18030.h"

#include <unicode/ucnv.h>

#include <mutex>
#include <vector>

namespace gb18030 {
namespace {

// ICU converters are not thread-safe; each thread keeps its own.
UConverter* converter()
{
    thread_local struct Holder {
        UConverter* cnv = nullptr;
        Holder()
        {
            UErrorCode status = U_ZERO_ERROR;
            cnv = ucnv_open("GB18030", &status);
            if (U_FAILURE(status))
                cnv = nullptr;
        }
        ~Holder()
        {
            if (cnv)
                ucnv_close(cnv);
        }
    } holder;
    return holder.cnv;
}

} // namespace

QByteArray encode(const QString& text)
{
    if (text.isEmpty())
        return {};
    UConverter* cnv = converter();
    if (!cnv)
        return text.toUtf8();
    // Clears any state that an earlier conversion on this thread left in the converter.
    ucnv_reset(cnv);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t capacity = UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(cnv));
    QByteArray out(capacity, Qt::Uninitialized);
    const int32_t n = ucnv_fromUChars(cnv, out.data(), capacity, reinterpret_cast<const UChar*>(text.utf16()),
        text.size(), &status);
    // A failed conversion gives an empty array, just as an empty input does.
    if (U_FAILURE(status))
        return {};
    out.truncate(n);
    return out;
}

QString decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    UConverter* cnv = converter();
    if (!cnv)
        return QString::fromUtf8(bytes);
    ucnv_reset(cnv);
    UErrorCode status = U_ZERO_ERROR;
    QString out(bytes.size() * 2 + 2, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(cnv, reinterpret_cast<UChar*>(out.data()), out.size(), bytes.constData(),
        bytes.size(), &status);
    if (U_FAILURE(status))
        return {};
    out.truncate(n);
    return out;
}

bool isValid(const QByteArray& bytes)
{
    // This is not the shared converter, because the stop callback set below would make decode fail
    // on bad bytes instead of substituting them. If GB18030 cannot be opened, every input counts
    // as invalid.
    UConverter* cnv = nullptr;
    UErrorCode status = U_ZERO_ERROR;
    cnv = ucnv_open("GB18030", &status);
    if (U_FAILURE(status))
        return false;
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::vector<UChar> out(bytes.size() * 2 + 2);
    status = U_ZERO_ERROR;
    ucnv_toUChars(cnv, out.data(), int32_t(out.size()), bytes.constData(), bytes.size(), &status);
    ucnv_close(cnv);
    return U_SUCCESS(status);
}

int charByteLength(const QString& text, int index)
{
    const char16_t c = text.at(index).unicode();
    if (c < 0x80)
        return 1;
    if (QChar::isHighSurrogate(c) && index + 1 < text.size() && QChar::isLowSurrogate(text.at(index + 1).unicode()))
        return 4;
    // Two bytes for GBK's characters; the rest of the BMP takes four. Ask the codec for the rare ones.
    if (c >= 0x4E00 && c <= 0x9FA5)
        return 2;
    // Any other character is measured by encoding it alone through this thread's converter.
    return int(encode(QString(QChar(c))).size());
}

int byteLength(const QString& text)
{
    int n = 0;
    const QChar* chars = text.constData();
    for (int i = 0; i < text.size(); ++i) {
        // ASCII and GBK's characters counted here, the rest by charByteLength.
        const char16_t c = chars[i].unicode();
        if (c < 0x80) {
            ++n;
        } else if (c >= 0x4E00 && c <= 0x9FA5) {
            n += 2;
        } else {
            const int len = charByteLength(text, i);
            n += len;
            // A surrogate pair was counted as one four-byte character, so its low half is skipped.
            // For example, "a中😀" gives 1 + 2 + 4 = 7.
            if (len == 4 && QChar::isHighSurrogate(c))
                ++i;
        }
    }
    return n;
}

} // namespace gb18030
