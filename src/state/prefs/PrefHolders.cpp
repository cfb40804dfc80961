/*
 * Holds user preferences in memory and announces their changes. A holder reads its stored value
 * once, when built, and keeps its default if that value is missing or of the wrong type; a change
 * updates the state, signals, and then goes to the store. The clock format also lives in a
 * process-wide flag that the time formatter reads, so loadClockFormat has to run before the clock
 * holder is built. The cast marks are an ordered list saved as JSON text. The providers at the end
 * build the holders over the shared store.
 */
#include "state/prefs/PrefHolders.h"

#include "core/DeviceFacts.h"
#include "core/utils/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <simdjson.h>

#include <algorithm>
#include <cmath>

namespace tarvo::state {

namespace {

bool g_use24HourClock = true;

std::optional<int> storedInt(const Preferences& prefs, const QString& key) {
    const auto v = prefs.value(key);
    if (!v || !v->isDouble()) return std::nullopt;
    const double d = v->toDouble();
    // A fraction is refused rather than rounded: 2.5 gives none, and the caller keeps its default.
    if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
    // Clamped before the cast, because converting a double beyond int's range is undefined. A
    // stored 5e12 becomes 1,000,000,000, which callers narrow to their own range.
    return static_cast<int>(std::clamp(d, -1e9, 1e9));
}

} // namespace

// ---- BoolPrefNotifier ----

BoolPrefNotifier::BoolPrefNotifier(Preferences& prefs, QString key, bool fallback, Write write)
    : m_prefs(prefs), m_key(std::move(key)), m_write(write), m_state(fallback) {
    // A value of another type, such as the number 1, leaves the fallback in place.
    if (const auto v = m_prefs.value(m_key); v && v->isBool()) m_state = v->toBool();
}

void BoolPrefNotifier::set(bool on) {
    const bool changed = on != m_state;
    // With Write::Always an unchanged value is still saved, though without a signal. That records
    // a choice that happens to equal the fallback, so it no longer depends on it.
    if (!changed && m_write == Write::OnChange) return;
    replaceState(on);
    m_prefs.setValue(m_key, on);
}

// Changes and signals without saving, so a holder can be aligned with a value that came from
// elsewhere.
void BoolPrefNotifier::replaceState(bool on) {
    if (on == m_state) return;
    m_state = on;
    Q_EMIT stateChanged();
}

// The fallback depends on the device, on for a TV and off elsewhere. Saving on every set keeps an
// explicit choice even where it equals that fallback.
OwnKeyboardNotifier::OwnKeyboardNotifier(Preferences& prefs)
    : BoolPrefNotifier(prefs, QStringLiteral("use_own_keyboard"), DeviceTier::isTv(), Write::Always) {}

LiveAutoPreviewNotifier::LiveAutoPreviewNotifier(Preferences& prefs)
    : BoolPrefNotifier(prefs, QStringLiteral("live_auto_preview"), true) {}

ShowChannelLogosNotifier::ShowChannelLogosNotifier(Preferences& prefs)
    : BoolPrefNotifier(prefs, QStringLiteral("show_channel_logos"), true, Write::Always) {}

HardwareDecodingNotifier::HardwareDecodingNotifier(Preferences& prefs)
    : BoolPrefNotifier(prefs, QStringLiteral("hardware_decoding"), true) {}

// ---- clock ----

bool use24HourClock() { return g_use24HourClock; }
// Touches the flag alone: nothing is stored and no holder signals, unlike
// Use24HourClockNotifier::set.
void setUse24HourClock(bool on) { g_use24HourClock = on; }

void loadClockFormat(Preferences& prefs) {
    const auto v = prefs.value(QStringLiteral("use_24_hour_clock"));
    // A missing key resets the flag to 24 hours, while a stored value that is not a bool leaves
    // the flag as it was.
    if (!v) {
        g_use24HourClock = true;
    } else if (v->isBool()) {
        g_use24HourClock = v->toBool();
    }
}

// Written out by hand: lists format a start time per row on every move of their focus, and
// QLocale reads its format string again on each call. The same texts as "HH:mm" / "h:mm AP".
QString formatClockTime(const QTime& time) {
    if (!time.isValid()) return {};
    const auto digit = [](int d) { return QChar(u'0' + d); };
    const int minute = time.minute();
    QString out;
    // The longest text, such as "12:59 PM", has eight characters, so appending does not need to
    // grow the string.
    out.reserve(8);
    if (g_use24HourClock) {
        out.append(digit(time.hour() / 10)).append(digit(time.hour() % 10));
    } else {
        // Hours 0 and 12 both show as 12: 00:05 gives "12:05 AM", and 13:07 gives "1:07 PM" with
        // no leading zero.
        const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
        if (hour >= 10) out.append(digit(hour / 10));
        out.append(digit(hour % 10));
    }
    out.append(u':').append(digit(minute / 10)).append(digit(minute % 10));
    if (!g_use24HourClock) out.append(time.hour() < 12 ? u" AM" : u" PM");
    return out;
}

// The holder starts from the flag read at start-up rather than the store, so it always agrees
// with the clock texts already on screen.
Use24HourClockNotifier::Use24HourClockNotifier(Preferences& prefs)
    : BoolPrefNotifier(prefs, QStringLiteral("use_24_hour_clock"), true) {
    // Overrides what the base constructor just read, without writing it back.
    replaceState(g_use24HourClock);
}

void Use24HourClockNotifier::set(bool on) {
    // Set before the base call, which signals: a listener that formats its times again right away
    // must already get the new format.
    g_use24HourClock = on;
    BoolPrefNotifier::set(on);
}

// ---- UiScaleNotifier ----

UiScaleNotifier::UiScaleNotifier(Preferences& prefs) : m_prefs(prefs) {
    if (const auto v = m_prefs.value(QStringLiteral("ui_scale")); v && v->isDouble() && std::isfinite(v->toDouble()))
        m_state = std::clamp(v->toDouble(), kMin, kMax);
}

void UiScaleNotifier::set(double scale) {
    // NaN compares false with both bounds, so the clamp would let it through, and since it never
    // equals the state, every such call would signal and save.
    if (!std::isfinite(scale)) return;
    const double clamped = std::clamp(scale, kMin, kMax);
    // Compared after clamping, so further steps past a limit neither signal nor write.
    if (clamped == m_state) return;
    m_state = clamped;
    Q_EMIT stateChanged();
    m_prefs.setValue(QStringLiteral("ui_scale"), clamped);
}

// ---- RecordPaddingNotifier ----

RecordPaddingNotifier::RecordPaddingNotifier(Preferences& prefs) : m_prefs(prefs) {
    // Each side is read by itself: an unusable value leaves only that side at its default, and a
    // stored -5 becomes 0.
    if (const auto b = storedInt(m_prefs, QStringLiteral("record_pad_before_min")))
        m_state.before = std::clamp(*b, 0, kMaxMinutes);
    if (const auto a = storedInt(m_prefs, QStringLiteral("record_pad_after_min")))
        m_state.after = std::clamp(*a, 0, kMaxMinutes);
}

void RecordPaddingNotifier::set(std::optional<int> before, std::optional<int> after) {
    const RecordPadding next{std::clamp(after.value_or(m_state.after), 0, kMaxMinutes),
                             std::clamp(before.value_or(m_state.before), 0, kMaxMinutes)};
    if (next == m_state) return;
    m_state = next;
    Q_EMIT stateChanged();
    // Both keys are written even when one side alone changed, so the store holds the same pair as
    // the state.
    m_prefs.setValue(QStringLiteral("record_pad_before_min"), next.before);
    m_prefs.setValue(QStringLiteral("record_pad_after_min"), next.after);
}

// ---- CastCompatNotifier ----

namespace {
const QString kCastKey = QStringLiteral("cast_compat_v1");

QString missText(CastMiss m) { return m == CastMiss::Video ? QStringLiteral("video") : QStringLiteral("audio"); }
} // namespace

CastCompatNotifier::CastCompatNotifier(Preferences& prefs) : m_prefs(prefs) {
    const QByteArray text = m_prefs.stringValue(kCastKey).toUtf8();
    if (text.isEmpty()) return;
    // The entry dropped first at the limit is the oldest mark, so the marks are read in the
    // order they are written in the text (QJsonObject would hand them back sorted by id).
    simdjson::dom::parser parser;
    // The object and the string views taken from it point into the parser's memory, so ids are
    // copied into QStrings while the parser still exists.
    simdjson::dom::object obj;
    if (parser.parse(text.constData(), static_cast<size_t>(text.size())).get_object().get(obj) != simdjson::SUCCESS)
        return;
    Entries loaded;
    for (const auto field : obj) {
        std::string_view value;
        // A bad entry is skipped by itself; only text that does not parse as an object leaves the
        // list empty.
        if (field.value.get_string().get(value) != simdjson::SUCCESS) continue;
        CastMiss miss;
        if (value == "video") miss = CastMiss::Video;
        else if (value == "audio") miss = CastMiss::Audio;
        else continue;
        const QString id = QString::fromUtf8(field.key.data(), static_cast<qsizetype>(field.key.size()));
        // JSON text can repeat a key. The later verdict wins but the first position stays: a
        // video, b audio, a audio loads as a audio, b audio.
        auto it = std::find_if(loaded.begin(), loaded.end(), [&](const auto& e) { return e.first == id; });
        if (it != loaded.end()) it->second = miss;
        else loaded.emplace_back(id, miss);
    }
    m_state = std::move(loaded);
}

std::optional<CastMiss> CastCompatNotifier::missFor(const QString& contentId) const {
    for (const auto& [id, miss] : m_state)
        if (id == contentId) return miss;
    return std::nullopt;
}

void CastCompatNotifier::mark(const QString& contentId, CastMiss miss) {
    // An unmarked id yields none, which equals no verdict, so it goes on; repeating the current
    // verdict causes no signal or write.
    if (contentId.isEmpty() || missFor(contentId) == miss) return;
    Entries next = m_state;
    auto it = std::find_if(next.begin(), next.end(), [&](const auto& e) { return e.first == contentId; });
    // A changed verdict keeps its place in the list, so marking an id again does not make it
    // younger when the limit is reached.
    if (it != next.end()) it->second = miss;
    else next.emplace_back(contentId, miss);
    // One call adds at most one entry, at the end, so removing the front one is enough to return
    // to the limit.
    if (static_cast<int>(next.size()) > kMaxEntries) next.erase(next.begin());
    m_state = std::move(next);
    Q_EMIT stateChanged();
    // Written by hand, oldest first: QJsonObject would sort the ids and lose the order.
    QString text = QStringLiteral("{");
    for (const auto& [id, m] : m_state) {
        // Anything beyond the opening brace means an entry is already there and needs a comma
        // after it.
        if (text.size() > 1) text += QLatin1Char(',');
        // The array is only a wrapper that gets the id quoted and escaped by Qt; cutting the outer
        // brackets leaves the quoted id. Marks for a and then b give {"a":"video","b":"audio"}.
        const QByteArray quoted = QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact); // ["id"]
        text += QString::fromUtf8(quoted.mid(1, quoted.size() - 2)) + QStringLiteral(":\"") + missText(m) +
                QLatin1Char('"');
    }
    text += QLatin1Char('}');
    m_prefs.setValue(kCastKey, text);
}

} // namespace tarvo::state

namespace tarvo::state {

// The holders keep a reference to this store, so whatever an override supplies must outlive them.
const Provider<Preferences*> preferencesProvider{"preferencesProvider", [](Ref&) { return &Preferences::instance(); }};

const NotifierProvider<UiScaleNotifier> uiScaleProvider{
    "uiScaleProvider", [](Ref& ref) { return std::make_unique<UiScaleNotifier>(*ref.read(preferencesProvider)); }};

const NotifierProvider<Use24HourClockNotifier> use24HourClockProvider{
    "use24HourClockProvider",
    [](Ref& ref) { return std::make_unique<Use24HourClockNotifier>(*ref.read(preferencesProvider)); }};

const NotifierProvider<OwnKeyboardNotifier> ownKeyboardProvider{
    "ownKeyboardProvider",
    [](Ref& ref) { return std::make_unique<OwnKeyboardNotifier>(*ref.read(preferencesProvider)); }};

const NotifierProvider<LiveAutoPreviewNotifier> liveAutoPreviewProvider{
    "liveAutoPreviewProvider",
    [](Ref& ref) { return std::make_unique<LiveAutoPreviewNotifier>(*ref.read(preferencesProvider)); }};

const NotifierProvider<RecordPaddingNotifier> recordPaddingProvider{
    "recordPaddingProvider",
    [](Ref& ref) { return std::make_unique<RecordPaddingNotifier>(*ref.read(preferencesProvider)); }};

const NotifierProvider<ShowChannelLogosNotifier> showChannelLogosProvider{
    "showChannelLogosProvider",
    [](Ref& ref) { return std::make_unique<ShowChannelLogosNotifier>(*ref.read(preferencesProvider)); }};

const NotifierProvider<HardwareDecodingNotifier> hardwareDecodingProvider{
    "hardwareDecodingProvider",
    [](Ref& ref) { return std::make_unique<HardwareDecodingNotifier>(*ref.read(preferencesProvider)); }};

// Needs no class of its own, as a key and a fallback say everything; the row starts out shown.
const NotifierProvider<BoolPrefNotifier> discoverRowHiddenProvider{
    "discoverRowHiddenProvider", [](Ref& ref) {
        return std::make_unique<BoolPrefNotifier>(*ref.read(preferencesProvider), QStringLiteral("discover_row_hidden"),
                                                  false);
    }};

const NotifierProvider<BoolPrefNotifier> useFahrenheitProvider{"useFahrenheitProvider", [](Ref& ref) {
                                                                   return std::make_unique<BoolPrefNotifier>(
                                                                       *ref.read(preferencesProvider),
                                                                       QStringLiteral("use_fahrenheit"), false);
                                                               }};

const NotifierProvider<CastCompatNotifier> castCompatProvider{
    "castCompatProvider",
    [](Ref& ref) { return std::make_unique<CastCompatNotifier>(*ref.read(preferencesProvider)); }};

} // namespace tarvo::state
