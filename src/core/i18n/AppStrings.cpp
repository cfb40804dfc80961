/*
 * Turns a language code and a key into interface text. A code is first reduced to its bare
 * language and matched against the supported list; its table is then taken from an override or
 * from a cache of parsed JSON resources. The override and cache maps share one mutex, while the
 * tables themselves are immutable and handed out as shared pointers, so a reader can go on using
 * one after the lock is released or the override is replaced. Lookups that find nothing in the
 * language fall through to English and finally to the key.
 */
#include "core/i18n/AppStrings.h"

#include "core/utils/Log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <map>
#include <mutex>

namespace tarvo::i18n {

namespace {

// Screens that name the device ask for these keys; on the PC the right-hand key has the wording.
struct DeviceWording {
    const char* key;
    const char* pcKey;
};
constexpr DeviceWording kDeviceWording[] = {
    {"mac_address", "device_id"},
    {"name_this_device", "name_this_device_pc"},
    {"name_this_device_hint", "name_this_device_hint_pc"},
    {"hw_decode_on", "hw_decode_on_pc"},
    {"bulk_hide_body", "bulk_hide_body_pc"},
};

// Answers null for a missing, unreadable or malformed resource, and the caller caches that null as
// well. The malformed case is logged; a language that simply has no file stays quiet.
std::shared_ptr<const StringTable> parseTable(const QString& code) {
    QFile file(QStringLiteral(":/tarvo/i18n/lang/") + code + QStringLiteral(".json"));
    if (!file.exists()) return nullptr;
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        log::line(u"I18N", {{u"table", code}, {u"error", err.errorString()}});
        return nullptr;
    }
    auto table = std::make_shared<StringTable>();
    const QJsonObject obj = doc.object();
    table->reserve(obj.size());
    for (auto it = obj.constBegin(); it != obj.constEnd(); ++it) {
        // Values that are not text are left out, so looking up such a key falls through to English
        // instead of showing an empty string.
        if (it.value().isString()) table->insert(it.key(), it.value().toString());
    }
    return table;
}

// Tables are parsed on first use from whichever thread asks first, so loading is guarded.
struct Tables {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<const StringTable>> loaded; // null entry: looked, none
    // Kept apart from the parsed tables, so removing an override brings the built-in table back
    // without parsing it again.
    std::map<QString, std::shared_ptr<const StringTable>> overrides;
};

Tables& tables() {
    static Tables t;
    return t;
}

// Compares exactly, so the code must already be canonical: "pt" matches, "PT" or "pt_BR" does not.
bool isSupported(const QString& code) {
    for (const auto& lang : AppStrings::languages()) {
        if (lang.code == code) return true;
    }
    return false;
}

} // namespace

const QList<AppLanguage>& AppStrings::languages() {
    // The order here is the display order, and supportedLocales() follows it. The last field marks
    // right-to-left scripts and is what isRightToLeft() answers from. The list lives until the
    // process ends, so references to it stay valid.
    static const QList<AppLanguage> list = {
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English"), false},
        {QStringLiteral("es"), QStringLiteral("Español"), QStringLiteral("Spanish"), false},
        {QStringLiteral("pt"), QStringLiteral("Português"), QStringLiteral("Portuguese"), false},
        {QStringLiteral("fr"), QStringLiteral("Français"), QStringLiteral("French"), false},
        {QStringLiteral("de"), QStringLiteral("Deutsch"), QStringLiteral("German"), false},
        {QStringLiteral("it"), QStringLiteral("Italiano"), QStringLiteral("Italian"), false},
        {QStringLiteral("nl"), QStringLiteral("Nederlands"), QStringLiteral("Dutch"), false},
        {QStringLiteral("pl"), QStringLiteral("Polski"), QStringLiteral("Polish"), false},
        {QStringLiteral("el"), QStringLiteral("Ελληνικά"), QStringLiteral("Greek"), false},
        {QStringLiteral("ro"), QStringLiteral("Română"), QStringLiteral("Romanian"), false},
        {QStringLiteral("sv"), QStringLiteral("Svenska"), QStringLiteral("Swedish"), false},
        {QStringLiteral("ru"), QStringLiteral("Русский"), QStringLiteral("Russian"), false},
        {QStringLiteral("uk"), QStringLiteral("Українська"), QStringLiteral("Ukrainian"), false},
        {QStringLiteral("tr"), QStringLiteral("Türkçe"), QStringLiteral("Turkish"), false},
        {QStringLiteral("ar"), QStringLiteral("العربية"), QStringLiteral("Arabic"), true},
        {QStringLiteral("fa"), QStringLiteral("فارسی"), QStringLiteral("Persian"), true},
        {QStringLiteral("he"), QStringLiteral("עברית"), QStringLiteral("Hebrew"), true},
        {QStringLiteral("ur"), QStringLiteral("اردو"), QStringLiteral("Urdu"), true},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी"), QStringLiteral("Hindi"), false},
        {QStringLiteral("bn"), QStringLiteral("বাংলা"), QStringLiteral("Bengali"), false},
        {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia"), QStringLiteral("Indonesian"), false},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt"), QStringLiteral("Vietnamese"), false},
        {QStringLiteral("th"), QStringLiteral("ไทย"), QStringLiteral("Thai"), false},
        {QStringLiteral("zh"), QStringLiteral("中文"), QStringLiteral("Chinese"), false},
        {QStringLiteral("ja"), QStringLiteral("日本語"), QStringLiteral("Japanese"), false},
        {QStringLiteral("ko"), QStringLiteral("한국어"), QStringLiteral("Korean"), false},
    };
    return list;
}

QStringList AppStrings::supportedLocales() {
    QStringList codes;
    codes.reserve(languages().size());
    for (const auto& lang : languages()) codes.append(lang.code);
    return codes;
}

QString AppStrings::canonicalLanguage(QStringView code) {
    // Every text lookup passes through here, so this stays a plain scan.
    code = code.trimmed();
    // Stops at the first separator, whichever it is: "pt_BR.UTF-8" gives "pt" and "he-IL" gives
    // "he". An empty code stays empty.
    qsizetype end = 0;
    while (end < code.size() && code[end] != u'-' && code[end] != u'_' && code[end] != u'.' && code[end] != u'@') ++end;
    const QString lang = code.left(end).toString().toLower();
    // Applied after cutting and lower-casing, so "IW_il" becomes "iw" and then "he". The results
    // "yi" and "jv" are not in languages(), so resolveLanguage() turns them into "en".
    static const QHash<QString, QString> obsolete = {
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return obsolete.value(lang, lang);
}

QString AppStrings::resolveLanguage(QStringView code) {
    const QString lang = canonicalLanguage(code);
    return isSupported(lang) ? lang : QStringLiteral("en");
}

// A separate list because joining does not follow direction: Hebrew runs right to left without
// joining, while Hindi and Bengali join and run left to right.
bool AppStrings::joinsLetters(QStringView code) {
    const QString language = resolveLanguage(code);
    for (const char* joined : {"ar", "fa", "ur", "hi", "bn"})
        if (language == QLatin1String(joined)) return true;
    return false;
}

bool AppStrings::isRightToLeft(QStringView code) {
    const QString lang = resolveLanguage(code);
    for (const auto& l : languages()) {
        if (l.code == lang) return l.rtl;
    }
    // Not reached in practice, since resolveLanguage() answers a code that the list contains; an
    // unsupported language has become "en" and reads left to right.
    return false;
}

// Canonicalises but does not resolve, so an unsupported language gives null here rather than the
// English table, and the caller chooses the fallback.
std::shared_ptr<const StringTable> AppStrings::table(QStringView languageCode) {
    const QString code = canonicalLanguage(languageCode);
    if (!isSupported(code)) return nullptr;
    Tables& t = tables();
    // Held during parsing too, so two threads asking for the same new language parse it once and
    // the second waits. The mutex is not recursive: nothing called under this lock may come back
    // into table().
    std::lock_guard lock(t.mutex);
    if (auto it = t.overrides.find(code); it != t.overrides.end()) return it->second;
    auto it = t.loaded.find(code);
    // A null result is stored like a table, so a language without a usable file is tried once and
    // not on each lookup.
    if (it == t.loaded.end()) it = t.loaded.emplace(code, parseTable(code)).first;
    return it->second;
}

std::shared_ptr<const StringTable> AppStrings::english() {
    if (auto en = table(u"en")) return en;
    return std::make_shared<const StringTable>();
}

void AppStrings::overrideTable(const QString& languageCode, std::optional<StringTable> table) {
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    // Canonicalised the same way as in table(), so an override given for "pt_BR" is found under
    // "pt".
    const QString code = canonicalLanguage(languageCode);
    if (table) {
        t.overrides[code] = std::make_shared<const StringTable>(std::move(*table));
    } else {
        t.overrides.erase(code);
    }
}

QString AppStrings::translate(QStringView languageCode, const QString& key) {
    const QString code = resolveLanguage(languageCode);
    // English skips this step because the fallback below reads the same table.
    if (code != u"en") {
        // The local shared pointer keeps the table alive, so the iterator stays valid even if
        // another thread replaces the override now. An empty text counts as found and is returned.
        if (const auto lang = table(code)) {
            if (const auto it = lang->constFind(key); it != lang->constEnd()) return it.value();
        }
    }
    if (const auto en = table(u"en")) {
        if (const auto it = en->constFind(key); it != en->constEnd()) return it.value();
    }
    return key;
}

QString AppStrings::deviceWordingKey(QStringView languageCode, const QString& key) {
    const DeviceWording* row = nullptr;
    for (const auto& r : kDeviceWording) {
        if (key == QLatin1String(r.key)) row = &r;
    }
    if (!row) return key;
    const QString pcKey = QString::fromLatin1(row->pcKey);
    const auto en = table(u"en");
    // Without an English PC text the lookup could end at the raw PC key on screen, so the plain
    // key is kept.
    if (!en || !en->contains(pcKey)) return key;
    const QString code = resolveLanguage(languageCode);
    // Take "mac_address" in German: with a German text for it but none for "device_id", the plain
    // key stays. If German has both, or neither, "device_id" is used, and in the latter case
    // translate() supplies the English PC text.
    if (code != u"en") {
        // A translated plain wording reads better than an English PC wording in the middle of it.
        if (const auto lang = table(code); lang && lang->contains(key) && !lang->contains(pcKey)) return key;
    }
    return pcKey;
}

QString AppStrings::translateDevice(QStringView languageCode, const QString& key) {
    return translate(languageCode, deviceWordingKey(languageCode, key));
}

QString fillPlaceholder(QString text, QStringView marker, const QString& value) {
    // Replacing an empty string would make QString insert the value around every character.
    if (marker.isEmpty()) return text;
    // Replacing only the first occurrence lets repeated calls fill equal markers from left to
    // right: "%s / %s" filled with "3" and then "10" gives "3 / 10". A marker that does not occur
    // leaves the text unchanged.
    if (marker.startsWith(u'%')) {
        const qsizetype at = text.indexOf(marker);
        if (at >= 0) text.replace(at, marker.size(), value);
        return text;
    }
    return text.replace(marker.toString(), value);
}

} // namespace tarvo::i18n
