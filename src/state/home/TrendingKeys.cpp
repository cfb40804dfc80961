#include "state/home/TrendingKeys.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

const QRegularExpression& anyYear() {
    static const QRegularExpression re(u"(19|20)\\d\\d"_s);
    return re;
}
const QRegularExpression& bracketedYear() {
    static const QRegularExpression re(u"\\((19|20)\\d{2}\\)"_s);
    return re;
}
const QRegularExpression& barTag() {
    static const QRegularExpression re(u"^\\s*\\|[a-z]{2,4}\\|\\s*"_s);
    return re;
}
// "en - ", "fr:", "nl -". Matched on the lower-cased text; `original` decides the colon form.
const QRegularExpression& leadingTag() {
    static const QRegularExpression re(u"^\\s*([a-z]{2,4})\\s*([-:])\\s*"_s);
    return re;
}
const QRegularExpression& brackets() {
    static const QRegularExpression re(u"\\([^)]*\\)"_s);
    return re;
}
const QRegularExpression& nonAlnumRuns() {
    static const QRegularExpression re(u"[^a-z0-9]+"_s);
    return re;
}

// A tag before a colon is the provider's only when it is a short code in capitals ("FR:",
// "EN:"); "Dune:" or "Up:" begin the name.
bool colonTagIsProviders(const QString& original, qsizetype from, qsizetype length) {
    if (length > 3) return false;
    const QString letters = original.mid(from, length);
    return letters == letters.toUpper();
}

// Steps shared by the key and the loose match: trimmed, lower-cased, tags in front removed
// (at most two, and never when fewer than 3 characters of name would be left).
QString withoutTags(const QString& title) {
    QString original = title.trimmed();
    QString text = original.toLower();
    if (const auto m = barTag().match(text); m.hasMatch()) {
        text.remove(0, m.capturedLength());
        original.remove(0, m.capturedLength());
    }
    for (int round = 0; round < 2; ++round) {
        const auto m = leadingTag().match(text);
        if (!m.hasMatch()) break;
        if (m.captured(2) == u":"_s && !colonTagIsProviders(original, m.capturedStart(1), m.capturedLength(1))) break;
        QString rest = text.mid(m.capturedLength());
        if (QString(rest).remove(bracketedYear()).trimmed().size() < 3) break;
        text = std::move(rest);
        original.remove(0, m.capturedLength());
    }
    return text;
}

} // namespace

std::optional<QString> trendingCanonKey(const QString& title) {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || !anyYear().match(trimmed).hasMatch()) return std::nullopt;
    QString text = withoutTags(trimmed);
    QString year;
    if (const auto m = bracketedYear().match(text); m.hasMatch()) year = m.captured(0).mid(1, 4);
    else if (const auto bare = anyYear().match(text); bare.hasMatch()) year = bare.captured(0);
    else return std::nullopt;
    text.truncate(text.indexOf(year));
    text.replace(brackets(), u" "_s);
    text.replace(nonAlnumRuns(), u" "_s);
    text = text.simplified();
    if (text.isEmpty()) return std::nullopt;
    return text + u'|' + year;
}

bool trendingTitleMatches(const QString& name, const QString& key, const QString& year) {
    if (trendingCanonKey(name) == key) return true;
    QString text = withoutTags(name);
    const auto bare = anyYear().match(text);
    const QString nameYear = bare.hasMatch() ? bare.captured(0) : QString();
    text.replace(brackets(), u" "_s);
    if (!nameYear.isEmpty()) text.replace(nameYear, u" "_s);
    text = text.toLower().remove(nonAlnumRuns());
    const QString wanted = key.section(u'|', 0, 0).toLower().remove(nonAlnumRuns());
    if (text != wanted) return false;
    if (!nameYear.isEmpty() && !year.isEmpty()) return nameYear == year;
    return true;
}

QString tvHost(const QString& address) {
    static const QRegularExpression scheme(u"^https?://"_s);
    static const QRegularExpression pathOrQuery(u"[/?]"_s);
    QString text = address.trimmed().toLower();
    text.remove(scheme);
    if (text.startsWith(u"://"_s)) text.remove(0, 3);
    // The host goes to our web service: a login written into the address ("user:pass@host")
    // must not go with it.
    text = text.section(pathOrQuery, 0, 0);
    if (const qsizetype at = text.lastIndexOf(u'@'); at >= 0) text.remove(0, at + 1);
    return text.section(u':', 0, 0);
}

} // namespace tarvo::state
