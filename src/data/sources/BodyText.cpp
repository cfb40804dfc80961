#include "data/sources/BodyText.h"

#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

#include <utility>

namespace tarvo {

namespace {

QByteArray latin1ToUtf8(const QByteArray& latin1) {
    qsizetype high = 0;
    for (const char c : latin1) high += uchar(c) >= 0x80 ? 1 : 0;
    if (high == 0) return latin1;
    QByteArray out(latin1.size() + high, Qt::Uninitialized);
    char* o = out.data();
    for (const char c : latin1) {
        const uchar u = uchar(c);
        if (u < 0x80) {
            *o++ = c;
        } else {
            *o++ = char(0xC0 | (u >> 6));
            *o++ = char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// Widens Latin-1 to UTF-8 inside the buffer: it grows by one byte per high byte, and the text is
// rewritten from its end backwards so nothing is read after it was overwritten.
void latin1ToUtf8InPlace(QByteArray& text) {
    qsizetype high = 0;
    for (const char c : std::as_const(text)) high += uchar(c) >= 0x80 ? 1 : 0;
    if (high == 0) return;
    const qsizetype size = text.size();
    text.resize(size + high);
    char* data = text.data();
    qsizetype out = size + high;
    for (qsizetype in = size - 1; in >= 0; --in) {
        const uchar u = uchar(data[in]);
        if (u < 0x80) {
            data[--out] = char(u);
        } else {
            data[--out] = char(0x80 | (u & 0x3F));
            data[--out] = char(0xC0 | (u >> 6));
        }
    }
}

enum class Reading : unsigned char { asIs, latin1, converted };

// Which of the rules applies to a body; `converted` fills `out`.
Reading readingOf(const QByteArray& body, QByteArrayView contentType, QByteArray& out) {
    static const QRegularExpression charsetRe(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto match = charsetRe.match(QString::fromLatin1(contentType));
    if (match.hasMatch()) {
        const QByteArray name = match.captured(1).toLatin1();
        QStringDecoder named(name.constData());
        if (named.isValid()) {
            const QByteArray folded = name.toLower();
            if ((folded == "utf-8" || folded == "utf8") && body.isValidUtf8()) return Reading::asIs;
            const QString text = named.decode(body);
            out = text.toUtf8();
            return Reading::converted;
        }
    }
    // Without a charset, a byte-order mark says what the text is (lists saved by Windows tools
    // often carry one). A UTF-8 mark on valid UTF-8 stays in place: the readers skip it.
    const auto byMark = [&body, &out](QStringConverter::Encoding encoding, qsizetype markSize) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
        const QString text = decoder.decode(QByteArrayView(body).sliced(markSize));
        out = text.toUtf8();
        return Reading::converted;
    };
    if (body.startsWith("\xFF\xFE")) return byMark(QStringConverter::Utf16LE, 2);
    if (body.startsWith("\xFE\xFF")) return byMark(QStringConverter::Utf16BE, 2);
    if (body.isValidUtf8()) return Reading::asIs;
    if (body.startsWith("\xEF\xBB\xBF")) return byMark(QStringConverter::Utf8, 3);
    return Reading::latin1;
}

} // namespace

QByteArray bodyAsUtf8(QByteArray&& body, QByteArrayView contentType) {
    QByteArray converted;
    switch (readingOf(body, contentType, converted)) {
    case Reading::asIs: return std::move(body);
    case Reading::latin1: latin1ToUtf8InPlace(body); return std::move(body);
    case Reading::converted: body = QByteArray(); return converted;
    }
    return std::move(body);
}

QByteArray bodyAsUtf8(const QByteArray& body, QByteArrayView contentType) {
    QByteArray converted;
    switch (readingOf(body, contentType, converted)) {
    case Reading::asIs: return body;
    case Reading::latin1: return latin1ToUtf8(body);
    case Reading::converted: return converted;
    }
    return body;
}

} // namespace tarvo
