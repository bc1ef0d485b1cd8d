#include "platform/textcodec.h"

#include <QStringDecoder>
#include <array>

namespace plat {

namespace {

// 0x80..0x9F of Windows-1252; the rest of the code page equals Latin-1. The five undefined
// bytes map to the C1 controls of the same value, as ICU does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeCp1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

bool startsWith(QByteArrayView bytes, QByteArrayView prefix) {
    return bytes.startsWith(prefix);
}

} // namespace

bool isValidUtf8(const QByteArray& bytes) {
    // Stateless: a sequence cut off at the end is an error instead of being held back silently.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode() is lazy; the conversion to QString is what runs the decoder.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decodeText(const QByteArray& bytes, const char* fallbackCodec) {
    QByteArrayView view(bytes);
    if (startsWith(view, "\xEF\xBB\xBF")) view = view.sliced(3);

    if (startsWith(view, "\xFF\xFE") || startsWith(view, "\xFE\xFF")) {
        const bool little = static_cast<unsigned char>(view.at(0)) == 0xFF;
        QStringDecoder utf16(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        return utf16.decode(view.sliced(2));
    }

    {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(view);
        if (!utf8.hasError()) return text;
    }

    if (fallbackCodec && *fallbackCodec) {
        QStringDecoder legacy(fallbackCodec, QStringConverter::Flag::Stateless);
        if (legacy.isValid()) return legacy.decode(view);
    }
    return decodeCp1252(view);
}

} // namespace plat
