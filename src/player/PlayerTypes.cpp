/*
 * Turns the raw tags of audio and subtitle tracks into the names a viewer reads. There are two
 * paths: the label methods of the track structs take title or language as they stand, while
 * trackMenuLabels runs trackLabel over a whole list, which cleans each field and turns language
 * tags into English names. The only shared state is one lookup table, built on first use.
 */
#include "player/PlayerTypes.h"

#include <QHash>

namespace tarvo::player {

namespace {

// Each row lists all tags of one language, so "fra", "fre" and "fr" become three keys that give
// "French". The keys are lower case, hence the toLower in languageName.
const QHash<QString, QString>& languageTable() {
    static const QHash<QString, QString> table = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"English", "eng en"},     {"French", "fra fre fr"},   {"Spanish", "spa es"},   {"German", "ger deu de"},
            {"Italian", "ita it"},     {"Portuguese", "por pt"},   {"Russian", "rus ru"},   {"Arabic", "ara ar"},
            {"Hindi", "hin hi"},       {"Chinese", "chi zho zh"},  {"Japanese", "jpn ja"},  {"Korean", "kor ko"},
            {"Turkish", "tur tr"},     {"Dutch", "nld dut nl"},    {"Polish", "pol pl"},    {"Swedish", "swe sv"},
            {"Danish", "dan da"},      {"Norwegian", "nor no"},    {"Finnish", "fin fi"},   {"Greek", "ell gre el"},
            {"Hebrew", "heb he"},      {"Romanian", "ron rum ro"}, {"Czech", "ces cze cs"}, {"Hungarian", "hun hu"},
            {"Ukrainian", "ukr uk"},   {"Vietnamese", "vie vi"},   {"Thai", "tha th"},      {"Indonesian", "ind id"},
            {"Persian", "fas per fa"}, {"Urdu", "urd ur"},
        };
        QHash<QString, QString> t;
        for (const auto& [name, tags] : rows) {
            for (const QString& tag : QString::fromLatin1(tags).split(QLatin1Char(' ')))
                t.insert(tag, QString::fromLatin1(name));
        }
        return t;
    }();
    return table;
}

// Only audio passes autoName: without title and language, the id "auto" reads "Auto" for audio but
// "Track auto" for a subtitle.
template <typename Track>
QString labelOf(const Track& t, bool autoName) {
    if (t.title && !t.title->isEmpty()) return *t.title;
    if (t.language && !t.language->isEmpty()) return *t.language;
    if (autoName && t.id == QLatin1String("auto")) return QStringLiteral("Auto");
    return QStringLiteral("Track ") + t.id;
}

} // namespace

QString AudioTrackInfo::label() const { return labelOf(*this, true); }
QString SubtitleTrackInfo::label() const { return labelOf(*this, false); }

std::optional<QString> cleanTrackField(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    const QString v = value->trimmed();
    if (v.isEmpty() || v == QLatin1String("und")) return std::nullopt;
    return v;
}

std::optional<QString> languageName(const QString& tag) {
    const auto it = languageTable().constFind(tag.toLower());
    if (it == languageTable().constEnd()) return std::nullopt;
    return *it;
}

QString trackLabel(const std::optional<QString>& title, const std::optional<QString>& lang, int index) {
    if (auto t = cleanTrackField(title)) return *t;
    // cleanTrackField drops only a lower-case "und"; "UND" is caught here. A tag missing from the
    // table is shown in capitals, so "pt-br" gives "PT-BR".
    if (auto l = cleanTrackField(lang); l && l->toLower() != QLatin1String("und")) {
        if (auto name = languageName(*l)) return *name;
        return l->toUpper();
    }
    return QStringLiteral("Track %1").arg(index);
}

QStringList trackMenuLabels(const QList<TrackNaming>& tracks) {
    QStringList labels;
    labels.reserve(tracks.size());
    for (int i = 0; i < tracks.size(); ++i) labels << trackLabel(tracks[i].title, tracks[i].lang, i + 1);
    QHash<QString, int> count;
    for (const QString& l : labels) ++count[l];
    QHash<QString, int> running;
    // Counting is complete before a label changes, so the first of a repeated set is numbered too:
    // English, French, English becomes English 1, French, English 2.
    for (QString& l : labels) {
        if (count.value(l) > 1) {
            const int n = ++running[l];
            l = l + QLatin1Char(' ') + QString::number(n);
        }
    }
    return labels;
}

} // namespace tarvo::player
