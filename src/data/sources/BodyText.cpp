#include "data/sources/BodyText.h"

#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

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

} // namespace

QByteArray bodyAsUtf8(const QByteArray& body, QByteArrayView contentType) {
    static const QRegularExpression charsetRe(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto match = charsetRe.match(QString::fromLatin1(contentType));
    if (match.hasMatch()) {
        const QByteArray name = match.captured(1).toLatin1();
        QStringDecoder named(name.constData());
        if (named.isValid()) {
            const QByteArray folded = name.toLower();
            if ((folded == "utf-8" || folded == "utf8") && body.isValidUtf8()) return body;
            const QString text = named.decode(body);
            return text.toUtf8();
        }
    }
    // Without a charset, a byte-order mark says what the text is (lists saved by Windows tools
    // often carry one). A UTF-8 mark on valid UTF-8 stays in place: the readers skip it.
    const auto byMark = [&body](QStringConverter::Encoding encoding, qsizetype markSize) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
        const QString text = decoder.decode(QByteArrayView(body).sliced(markSize));
        return text.toUtf8();
    };
    if (body.startsWith("\xFF\xFE")) return byMark(QStringConverter::Utf16LE, 2);
    if (body.startsWith("\xFE\xFF")) return byMark(QStringConverter::Utf16BE, 2);
    if (body.isValidUtf8()) return body;
    if (body.startsWith("\xEF\xBB\xBF")) return byMark(QStringConverter::Utf8, 3);
    return latin1ToUtf8(body);
}

} // namespace tarvo
