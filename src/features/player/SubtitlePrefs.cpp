#include "features/player/SubtitlePrefs.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <simdjson.h>

#include <string_view>

namespace tarvo::features::player {

namespace {

QString textOf(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A member's value as text: a string as it is, anything else as its JSON.
QString valueText(simdjson::dom::element value) {
    std::string_view text;
    if (value.get_string().get(text) == simdjson::SUCCESS) return textOf(text);
    return textOf(simdjson::minify(value));
}

// `text` as a JSON string, quotes included.
QByteArray quoted(const QString& text) {
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

} // namespace

void SubtitlePrefs::load() {
    if (m_loaded) return;
    m_loaded = true;
    if (const auto global = m_store.value(kGlobalKey); global && global->isString()) m_global = global->toString();
    const auto stored = m_store.value(kStoreKey);
    if (!stored || !stored->isString()) return;
    // Read with a parser that keeps the members in their written order (QJsonObject sorts them).
    const QByteArray json = stored->toString().toUtf8();
    simdjson::dom::parser parser;
    simdjson::dom::object object;
    if (parser.parse(json.constData(), std::size_t(json.size())).get(object) != simdjson::SUCCESS) return;
    QHash<QString, QString> byShow;
    QStringList order;
    for (const auto field : object) {
        const QString key = textOf(field.key);
        if (!byShow.contains(key)) order << key;
        byShow.insert(key, valueText(field.value));
    }
    m_byShow = std::move(byShow);
    m_order = std::move(order);
}

std::optional<QString> SubtitlePrefs::choiceFor(const QString& key) const {
    if (m_alwaysOn) return kOn;
    if (const auto it = m_byShow.constFind(key); it != m_byShow.constEnd()) return *it;
    if (m_global == kOff) return kOff;
    return std::nullopt;
}

void SubtitlePrefs::setFor(const QString& key, const QString& choice) {
    // The stored map comes in first, so the save below never drops the choices stored before.
    load();
    if (!m_byShow.contains(key)) m_order << key;
    m_byShow.insert(key, choice);
    while (m_order.size() > kMaxShows) m_byShow.remove(m_order.takeFirst());
    save();
}

void SubtitlePrefs::save() {
    QByteArray json = "{";
    for (const QString& key : std::as_const(m_order)) {
        if (json.size() > 1) json += ',';
        json += quoted(key) + ':' + quoted(m_byShow.value(key));
    }
    json += '}';
    // A failed write keeps the value in the store's memory for this run.
    (void)m_store.setValue(kStoreKey, QString::fromUtf8(json));
}

QString SubtitlePrefs::showKey(const std::optional<QString>& contentId, const std::optional<QString>& playlistId,
                               const std::optional<QString>& seriesId) {
    const QString show = seriesId && !seriesId->isEmpty() ? *seriesId : contentId.value_or(QString());
    return playlistId.value_or(QString()) + QLatin1Char('|') + show;
}

SubtitlePick pickSubtitle(const std::optional<QString>& choice, const QList<tarvo::player::SubtitleTrackInfo>& tracks,
                          bool live) {
    if (tracks.isEmpty()) return {.keep = true};
    if (!choice || *choice == SubtitlePrefs::kOff) return {};
    if (*choice == SubtitlePrefs::kOn) return {.track = tracks.first()};
    const QString wanted = choice->toLower();
    for (const auto& t : tracks) {
        if (t.language.value_or(QString()).toLower() == wanted) return {.track = t};
    }
    if (live) return {.keep = true};
    return {.track = tracks.first()};
}

} // namespace tarvo::features::player

namespace tarvo::features::player {

const state::Provider<std::shared_ptr<SubtitlePrefs>> subtitlePrefsProvider{
    "subtitlePrefsProvider",
    [](state::Ref& ref) { return std::make_shared<SubtitlePrefs>(*ref.read(state::preferencesProvider)); }};

} // namespace tarvo::features::player
