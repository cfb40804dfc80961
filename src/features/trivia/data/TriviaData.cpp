/*
 * Turns the question service's JSON into questions ready to show, and finished rounds into stored
 * text and back. Service data is read leniently, with missing fields becoming empty, while stored
 * rounds are read strictly: a field of the wrong kind throws, and decodeList answers that with an
 * empty list. The difficulty names tie the parts together, since the same words serve as query
 * value, stored value and key suffix. The error type and the player's messages for service codes
 * are here too.
 */
#include "features/trivia/data/TriviaData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <random>

using namespace Qt::StringLiterals;

namespace tarvo::features::trivia {

namespace {

// Undefined, null, objects and arrays all give an empty text, so a malformed field does not stop a
// question from being built.
QString textOf(const QJsonValue& v) {
    // The service's texts are texts; a number or flag is taken in its text form, as JSON writes it.
    if (v.isString()) return v.toString();
    if (v.isUndefined() || v.isNull()) return {};
    if (v.isBool()) return v.toBool() ? u"true"_s : u"false"_s;
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

// One JSON text value as JSON writes it (quotes and escapes included).
QString jsonText(const QString& text) {
    // A QJsonDocument holds only an array or an object, so the text is wrapped in an array and the
    // two brackets are cut off again. Compact form matters: it adds no spaces or line breaks that
    // the cut would miss.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A stored number as an integer; missing or null is 0; any other kind spoils the list.
int storedInt(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return 0;
    if (!v.isDouble()) throw std::runtime_error("stored round: " + key.toStdString() + " is not a number");
    // The fraction is dropped, so a stored 7.9 reads as 7.
    return int(v.toDouble());
}

// Same rules as storedInt, but 64 bits wide because epoch milliseconds do not fit an int. A double
// holds whole numbers exactly up to 2^53, far above present-day times.
qint64 storedLong(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return 0;
    if (!v.isDouble()) throw std::runtime_error("stored round: " + key.toStdString() + " is not a number");
    return qint64(v.toDouble());
}

} // namespace

// Built once and shared, so the reference stays valid for the rest of the program.
const QList<TriviaDifficulty>& triviaDifficulties() {
    static const QList<TriviaDifficulty> all{TriviaDifficulty::easy, TriviaDifficulty::medium, TriviaDifficulty::hard,
                                             TriviaDifficulty::any};
    return all;
}

QString difficultyQueryValue(TriviaDifficulty d) { return d == TriviaDifficulty::any ? QString() : difficultyName(d); }

// `any` has a rate of its own, 15, between easy and medium. The switch has no default so that
// compiler warnings can point out an enumerator added later; the return after it covers values
// outside the enumerators. The other difficulty switches follow the same pattern.
int xpPerCorrect(TriviaDifficulty d) {
    switch (d) {
    case TriviaDifficulty::easy: return 10;
    case TriviaDifficulty::medium: return 20;
    case TriviaDifficulty::hard: return 35;
    case TriviaDifficulty::any: return 15;
    }
    return 15;
}

QString difficultyChipLabel(TriviaDifficulty d) {
    switch (d) {
    case TriviaDifficulty::easy: return u"Easy"_s;
    case TriviaDifficulty::medium: return u"Medium"_s;
    case TriviaDifficulty::hard: return u"Hard"_s;
    case TriviaDifficulty::any: return u"Mixed"_s;
    }
    return u"Mixed"_s;
}

// Built from difficultyName except for `any`, whose suffix is "mixed" and not "any".
QString difficultyKey(TriviaDifficulty d) {
    return d == TriviaDifficulty::any ? u"difficulty_mixed"_s : u"difficulty_"_s + difficultyName(d);
}

QColor difficultyColor(TriviaDifficulty d, const QColor& accent) {
    switch (d) {
    case TriviaDifficulty::easy: return QColor(0x1D, 0xB9, 0x54);
    case TriviaDifficulty::medium: return QColor(0xFF, 0xB0, 0x20);
    case TriviaDifficulty::hard: return QColor(0xE5, 0x39, 0x35);
    case TriviaDifficulty::any: return accent;
    }
    return accent;
}

// Undoes difficultyName: "any" has no test of its own and comes back as `any` through the
// fallback. The match is case-sensitive, so "Hard" also gives `any`.
TriviaDifficulty difficultyFromText(const QString& text) {
    if (text == u"easy"_s) return TriviaDifficulty::easy;
    if (text == u"medium"_s) return TriviaDifficulty::medium;
    if (text == u"hard"_s) return TriviaDifficulty::hard;
    return TriviaDifficulty::any;
}

// These words are written into stored rounds and sent in queries. Changing one would make older
// stored rounds read back as `any`.
QString difficultyName(TriviaDifficulty d) {
    switch (d) {
    case TriviaDifficulty::easy: return u"easy"_s;
    case TriviaDifficulty::medium: return u"medium"_s;
    case TriviaDifficulty::hard: return u"hard"_s;
    case TriviaDifficulty::any: return u"any"_s;
    }
    return u"any"_s;
}

// The ids are what fetchQuestions sends as the category. The row without an id must stay first,
// because triviaCategoryById falls back to the first row.
const QList<TriviaCategory>& triviaCategories() {
    static const QList<TriviaCategory> table{
        {std::nullopt, u"Any"_s}, {9, u"General Knowledge"_s},
        {10, u"Books"_s},         {11, u"Film"_s},
        {12, u"Music"_s},         {13, u"Musicals & Theatre"_s},
        {14, u"Television"_s},    {15, u"Video Games"_s},
        {16, u"Board Games"_s},   {17, u"Science & Nature"_s},
        {18, u"Computers"_s},     {19, u"Mathematics"_s},
        {20, u"Mythology"_s},     {21, u"Sports"_s},
        {22, u"Geography"_s},     {23, u"History"_s},
        {24, u"Politics"_s},      {25, u"Art"_s},
        {26, u"Celebrities"_s},   {27, u"Animals"_s},
        {28, u"Vehicles"_s},      {29, u"Comics"_s},
        {30, u"Gadgets"_s},       {31, u"Anime & Manga"_s},
        {32, u"Cartoons"_s},
    };
    return table;
}

// Two empty optionals compare equal, so no id matches the "Any" row directly; an unknown id such
// as 99 reaches the same row through the fallback.
TriviaCategory triviaCategoryById(std::optional<int> id) {
    for (const auto& c : triviaCategories())
        if (c.id == id) return c;
    return triviaCategories().first();
}

// Works in three passes: named references, then decimal ones, then the ampersand. Hexadecimal
// references and names outside the table stay as written.
QString decodeTriviaEntities(const QString& text) {
    if (text.isEmpty() || !text.contains(u'&')) return text;
    static const std::pair<QString, QString> named[] = {
        {u"&quot;"_s, u"\""_s},       {u"&#039;"_s, u"'"_s},       {u"&apos;"_s, u"'"_s},
        {u"&lt;"_s, u"<"_s},          {u"&gt;"_s, u">"_s},         {u"&ldquo;"_s, u"\u201C"_s},
        {u"&rdquo;"_s, u"\u201D"_s},  {u"&lsquo;"_s, u"\u2018"_s}, {u"&rsquo;"_s, u"\u2019"_s},
        {u"&hellip;"_s, u"\u2026"_s}, {u"&ndash;"_s, u"\u2013"_s}, {u"&mdash;"_s, u"\u2014"_s},
        {u"&eacute;"_s, u"é"_s},      {u"&egrave;"_s, u"è"_s},     {u"&agrave;"_s, u"à"_s},
        {u"&uuml;"_s, u"ü"_s},        {u"&ouml;"_s, u"ö"_s},       {u"&auml;"_s, u"ä"_s},
        {u"&ntilde;"_s, u"ñ"_s},      {u"&ccedil;"_s, u"ç"_s},
    };
    QString out = text;
    // &amp; is deliberately not in this table; it has to wait for the last step.
    for (const auto& [from, to] : named) out.replace(from, to);

    static const QRegularExpression decimal(u"&#([0-9]+);"_s);
    QString decoded;
    decoded.reserve(out.size());
    // End of the last match already copied. Each round adds the plain text between matches and
    // then the decoded character, so replaced text is not scanned again by this loop.
    qsizetype last = 0;
    for (auto it = decimal.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        decoded += QStringView(out).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        bool ok = false;
        // The pattern admits digits only, so the conversion can fail only by overflowing 64 bits.
        const qlonglong code = m.captured(1).toLongLong(&ok);
        if (!ok) {
            decoded += m.captured(0); // too long to be a number: left as written
            continue;
        }
        // A code outside Unicode, or a lone surrogate, would make the text invalid: it stands as
        // the replacement character instead.
        const bool valid = code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        // Codes above 0xFFFF become two UTF-16 units: 128512 is 0x1F600 and yields a surrogate
        // pair, which is why the conversion goes through fromUcs4 and not a single QChar.
        const char32_t scalar = valid ? char32_t(code) : char32_t(0xFFFD);
        decoded += QString::fromUcs4(&scalar, 1);
    }
    // The text after the last reference, or the whole text when there was none.
    decoded += QStringView(out).mid(last);
    // Last, so that an escaped reference is decoded one level only: "&amp;lt;" becomes "&lt;".
    // Done first, it would go on to become "<".
    decoded.replace(u"&amp;"_s, u"&"_s);
    return decoded;
}

// Missing fields do not throw. Without a correct_answer, the empty text still takes a place among
// the choices.
TriviaQuestion TriviaQuestion::fromJson(const QJsonObject& o) {
    TriviaQuestion q;
    q.category = decodeTriviaEntities(textOf(o.value(u"category"_s)));
    q.difficulty = difficultyFromText(textOf(o.value(u"difficulty"_s)));
    q.question = decodeTriviaEntities(textOf(o.value(u"question"_s)));
    q.correctAnswer = decodeTriviaEntities(textOf(o.value(u"correct_answer"_s)));
    // The right answer is kept both here and in correctAnswer, decoded the same way, so it can
    // still be found by its text after the shuffle. With three incorrect answers there are four
    // choices.
    q.choices.append(q.correctAnswer);
    for (const QJsonValue& v : o.value(u"incorrect_answers"_s).toArray())
        q.choices.append(decodeTriviaEntities(textOf(v)));
    // Seeded once per thread and then reused, so threads share no generator state and each
    // question continues the sequence.
    static thread_local std::mt19937 random{std::random_device{}()};
    std::shuffle(q.choices.begin(), q.choices.end(), random);
    return q;
}

// Missing or null fields take their defaults, so a round stored without some of them still loads.
// A field of another kind throws and is left to decodeList to handle.
TriviaRoundResult TriviaRoundResult::fromJson(const QJsonObject& o) {
    TriviaRoundResult r;
    r.completedAt = storedLong(o, u"completedAt"_s);
    r.total = storedInt(o, u"total"_s);
    r.correct = storedInt(o, u"correct"_s);
    const QJsonValue id = o.value(u"categoryId"_s);
    // Null or missing means any category and leaves the optional empty, matching the null that
    // toJson writes.
    if (id.isDouble()) r.categoryId = int(id.toDouble());
    else if (!id.isNull() && !id.isUndefined()) throw std::runtime_error("stored round: categoryId is not a number");
    const QJsonValue name = o.value(u"categoryName"_s);
    if (name.isString()) r.categoryName = name.toString();
    else if (!name.isNull() && !name.isUndefined()) throw std::runtime_error("stored round: categoryName is not text");
    const QJsonValue difficulty = o.value(u"difficulty"_s);
    if (!difficulty.isString() && !difficulty.isNull() && !difficulty.isUndefined())
        throw std::runtime_error("stored round: difficulty is not text");
    // toString gives an empty text for null or missing, which reads as `any`.
    r.difficulty = difficultyFromText(difficulty.toString());
    r.xpEarned = storedInt(o, u"xpEarned"_s);
    return r;
}

// Uses the same keys as fromJson and encodeList; a field added to the record has to be added in
// all three to survive storing.
QJsonObject TriviaRoundResult::toJson() const {
    QJsonObject o;
    o.insert(u"completedAt"_s, double(completedAt));
    o.insert(u"total"_s, total);
    o.insert(u"correct"_s, correct);
    o.insert(u"categoryId"_s, categoryId ? QJsonValue(*categoryId) : QJsonValue(QJsonValue::Null));
    o.insert(u"categoryName"_s, categoryName);
    o.insert(u"difficulty"_s, difficultyName(difficulty));
    o.insert(u"xpEarned"_s, xpEarned);
    return o;
}

// An element that is not an object is passed over, but an object with a field of the wrong kind
// empties the result, even if earlier rounds were already read.
QList<TriviaRoundResult> TriviaRoundResult::decodeList(const QString& text) {
    if (text.isEmpty()) return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return {};
    QList<TriviaRoundResult> out;
    try {
        for (const QJsonValue& v : doc.array())
            if (v.isObject()) out.append(fromJson(v.toObject()));
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

QString TriviaRoundResult::encodeList(const QList<TriviaRoundResult>& list) {
    // Written by hand so each object keeps its keys in the stored order (a QJsonObject sorts them).
    QStringList objects;
    for (const auto& r : list) {
        // Only the two texts go through jsonText, since quotes or backslashes in them would break
        // the JSON; numbers need no escaping. A round without a category writes null, and an empty
        // list gives "[]".
        objects << u"{\"completedAt\":"_s + QString::number(r.completedAt) + u",\"total\":"_s +
                       QString::number(r.total) + u",\"correct\":"_s + QString::number(r.correct) +
                       u",\"categoryId\":"_s + (r.categoryId ? QString::number(*r.categoryId) : u"null"_s) +
                       u",\"categoryName\":"_s + jsonText(r.categoryName) + u",\"difficulty\":"_s +
                       jsonText(difficultyName(r.difficulty)) + u",\"xpEarned\":"_s + QString::number(r.xpEarned) +
                       u"}"_s;
    }
    return u"["_s + objects.join(u',') + u"]"_s;
}

// For example, 7 of 8 is 87.5 and gives 88, while 1 of 3 gives 33. A negative total also gives 0.
// The result is not capped, so more correct than total goes above 100.
int triviaPercent(int correct, int total) {
    if (total <= 0) return 0;
    return int(std::lround(double(correct) * 100.0 / double(total)));
}

int TriviaRoundResult::percent() const { return triviaPercent(correct, total); }

// The base class is initialised first, so it copies the message as UTF-8 for what() before the
// text is moved into m_message.
TriviaApiException::TriviaApiException(QString message, std::optional<int> responseCode)
    : std::runtime_error(message.toStdString()), m_message(std::move(message)), m_code(responseCode) {}

QString TriviaApiException::toString() const {
    return u"TriviaApiException("_s + (m_code ? QString::number(*m_code) : u"null"_s) + u"): "_s + m_message;
}

// Takes codes from two sources: the response_code of an answer, and the 5 that get passes for a
// repeated HTTP 429. It only supplies the text; the resets that codes 3 and 4 speak of do not
// happen here.
QString triviaMessageForCode(int code) {
    switch (code) {
    case 1: return u"Not enough questions for those filters — try a broader category or \"Mixed\" difficulty."_s;
    case 2: return u"Invalid request to the trivia service."_s;
    case 3: return u"Your trivia session expired — starting a fresh one."_s;
    case 4: return u"You've seen every question in this set — resetting it."_s;
    case 5: return u"Too many requests — wait a few seconds and try again."_s;
    default: return u"The trivia service returned an unexpected error ("_s + QString::number(code) + u")."_s;
    }
}

} // namespace tarvo::features::trivia
