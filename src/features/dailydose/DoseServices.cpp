/*
 * Supplies a word of the day and a random fact as asynchronous values. Both builders take the
 * shared service first, then await one request made through its network manager. The clock picks
 * the word, the dictionary adds a phonetic spelling, and the answer is merged with the built-in
 * entry, so a failed request still yields something to show. The fact has no built-in substitute,
 * so a failed request or an unusable answer leaves as an exception. Both base addresses are worked
 * out anew for each request.
 */
#include "features/dailydose/DoseServices.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/feeds/FeedClient.h"
#include "features/dailydose/DoseContent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

using namespace Qt::StringLiterals;

namespace tarvo::features::dailydose {

namespace {

// An empty string means no override, which leaves the choice to the environment variable or the
// default.
struct DoseOverrides {
    QString dictionary;
    QString facts;
};

DoseOverrides& doseOverrides() {
    static DoseOverrides value;
    return value;
}

// Tries the override, then the environment variable, then the fallback. The override is taken as
// given, but the environment value must parse as an http or https URL with a host, or it is passed
// over. Request paths start with a slash, so trailing slashes are cut here: a base ending in "//"
// loses both.
QString doseAddress(const QString& overridden, const char* variable, const QString& fallback) {
    QString chosen = overridden;
    if (chosen.isEmpty()) {
        const QString fromEnvironment = qEnvironmentVariable(variable).trimmed();
        const QUrl url(fromEnvironment);
        if (url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) && !url.host().isEmpty())
            chosen = fromEnvironment;
    }
    if (chosen.isEmpty()) chosen = fallback;
    while (chosen.endsWith(u'/')) chosen.chop(1);
    return chosen;
}

QCoro::Task<WordEntry> buildWordOfDay(std::shared_ptr<state::Ref> ref) {
    // This pointer lives in the coroutine's frame, so the service and its network manager last
    // until the request has finished.
    const std::shared_ptr<FunService> service = ref->watch(funServiceProvider);
    const QString word = wordForDay(QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()));
    QCoro::Task<WordLookup> looking = service->lookUp(word);
    const WordLookup lookup = co_await std::move(looking);
    co_return wordEntryFor(word, lookup);
}

QCoro::Task<FunFact> buildFact(std::shared_ptr<state::Ref> ref) {
    const std::shared_ptr<FunService> service = ref->watch(funServiceProvider);
    QCoro::Task<FunFact> fetching = service->fetchFact();
    FunFact fact = co_await std::move(fetching);
    co_return fact;
}

} // namespace

QString dictionaryBaseUrl() {
    return doseAddress(doseOverrides().dictionary, kDictionaryUrlVariable, u"https://api.dictionaryapi.dev"_s);
}

QString factsBaseUrl() {
    return doseAddress(doseOverrides().facts, kFactsUrlVariable, u"https://uselessfacts.jsph.pl"_s);
}

// Trimming makes a blank argument count as no override, so two empty strings undo an earlier call.
// The next request picks up the change.
void setDoseBaseUrlOverrides(const QString& dictionary, const QString& facts) {
    doseOverrides() = {dictionary.trimmed(), facts.trimmed()};
}

WordEntry wordEntryFor(const QString& word, const WordLookup& lookup) {
    if (const auto fact = wordFact(word))
        return {word, lookup.phonetic, fact->partOfSpeech, fact->meaning, fact->example};
    // Stays unset for an empty lookup, so the entry holds no example rather than an empty one.
    std::optional<QString> example;
    if (!lookup.example.isEmpty()) example = lookup.example;
    return {word, lookup.phonetic, QString(), u"A good word to know."_s, example};
}

WordLookup readWordLookup(const QByteArray& body) {
    // A body that is not JSON, or not an array, gives an empty array here and so ends as an empty
    // lookup.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonArray entries = doc.array();
    if (entries.isEmpty() || !entries.first().isObject()) return {};
    const QJsonObject first = entries.first().toObject();
    WordLookup out;
    const QJsonValue phonetic = first.value(u"phonetic"_s);
    if (phonetic.isString()) out.phonetic = phonetic.toString();
    const QJsonArray meanings = first.value(u"meanings"_s).toArray();
    // Only the first definition of the first meaning is looked at; an example further on is not
    // found.
    if (!meanings.isEmpty()) {
        const QJsonArray definitions = meanings.first().toObject().value(u"definitions"_s).toArray();
        if (!definitions.isEmpty()) {
            const QJsonValue example = definitions.first().toObject().value(u"example"_s);
            if (example.isString() && !example.toString().trimmed().isEmpty()) out.example = example.toString();
        }
    }
    return out;
}

FunService::FunService() : m_network(std::make_unique<QNetworkAccessManager>()) {}
FunService::~FunService() = default;

QCoro::Task<WordLookup> FunService::lookUp(QString word) {
    try {
        // The word becomes a path segment, so it is percent-encoded: "ad hoc" is sent as
        // "ad%20hoc". The encoded bytes are plain ASCII, which makes the Latin-1 conversion
        // lossless.
        const QUrl url(dictionaryBaseUrl() + u"/api/v2/entries/en/"_s +
                       QString::fromLatin1(QUrl::toPercentEncoding(word)));
        QCoro::Task<QByteArray> fetching = feeds::fetchFeedBody(*m_network,
                                                                {.url = url, .timeLimitMs = 8'000, .userAgent = false});
        const QByteArray body = co_await std::move(fetching);
        co_return readWordLookup(body);
    } catch (...) {
        log::caught(u"word of the day"_s);
    }
    co_return WordLookup{};
}

// A status failure is reworded to its number alone: a message starting "503 " comes out as "Fact
// HTTP 503". Other failures keep their own type and message.
QCoro::Task<FunFact> FunService::fetchFact() {
    const QUrl url = feeds::feedUrl(factsBaseUrl(), u"/api/v2/facts/random"_s, {{u"language"_s, u"en"_s}});
    QByteArray body;
    try {
        QCoro::Task<QByteArray> fetching = feeds::fetchFeedBody(*m_network, {.url = url, .timeLimitMs = 10'000});
        body = co_await std::move(fetching);
    } catch (const feeds::FeedError& e) {
        // The feed client names a status answer by its number first.
        if (e.kind() == feeds::FeedError::Kind::status)
            throw std::runtime_error("Fact HTTP " + QString::fromUtf8(e.what()).section(u' ', 0, 0).toStdString());
        throw;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) throw std::runtime_error("Fact bad body");
    const QJsonValue text = doc.object().value(u"text"_s);
    // A missing or non-string field counts as empty, so it ends in the same error as blank text.
    const QString fact = (text.isString() ? text.toString() : QString()).trimmed();
    if (fact.isEmpty()) throw std::runtime_error("Fact empty");
    co_return FunFact{fact};
}

const state::Provider<std::shared_ptr<FunService>> funServiceProvider{
    "funServiceProvider", [](state::Ref&) { return std::make_shared<FunService>(); }};
const state::FutureProvider<WordEntry> wordOfDayProvider{"wordOfDayProvider", buildWordOfDay};
const state::FutureProvider<FunFact> factProvider{"factProvider", buildFact};

} // namespace tarvo::features::dailydose
