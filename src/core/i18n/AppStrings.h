#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

namespace tarvo::i18n {

// One interface language as the language screen lists it.
struct AppLanguage {
    QString code;       // two-letter language code
    QString nativeName; // the language's name in its own script
    QString englishName;
    bool rtl{false}; // right-to-left script
};

using StringTable = QHash<QString, QString>;

// The translation tables and the lookup every user-visible text passes through.
//
// Tables are JSON files (one flat object key -> text per language) compiled in as resources under
// ":/tarvo/i18n/lang/<code>.json" and parsed lazily, once per language, on first use. English holds
// every key; another language may hold any subset, and a language without a file simply reads
// English. Lookup: the language's table, then English, then the key itself; it never formats
// (callers fill placeholders, see fillPlaceholder()).
class AppStrings {
public:
    // The 26 interface languages in the order the language screen shows them.
    [[nodiscard]] static const QList<AppLanguage>& languages();
    // One language code per entry of languages(), in the same order.
    [[nodiscard]] static QStringList supportedLocales();

    // Lower-cases, keeps the language part of a locale name ("pt_BR", "he-IL") and maps the
    // obsolete codes ("iw", "in", "ji", "jw", "mo") to the current ones.
    [[nodiscard]] static QString canonicalLanguage(QStringView code);
    // The supported language a locale resolves to: same canonical code, else "en".
    [[nodiscard]] static QString resolveLanguage(QStringView code);
    [[nodiscard]] static bool isRightToLeft(QStringView code);
    // Whether the language's letters join (Arabic, Persian, Urdu, Hindi, Bengali): spaced
    // letters come apart there.
    [[nodiscard]] static bool joinsLetters(QStringView code);

    [[nodiscard]] static QString translate(QStringView languageCode, const QString& key);
    // The key to look up for screens that name the device: the PC wording where it applies.
    [[nodiscard]] static QString deviceWordingKey(QStringView languageCode, const QString& key);
    [[nodiscard]] static QString translateDevice(QStringView languageCode, const QString& key);

    // The table of a language (after canonicalising), or null when it has none.
    [[nodiscard]] static std::shared_ptr<const StringTable> table(QStringView languageCode);
    // Never null: an empty table when the English resource is missing.
    [[nodiscard]] static std::shared_ptr<const StringTable> english();

    // Replaces the table of one language for this process (nullopt restores the built-in one).
    // A seam for tests and tools that need a small known table; production code never calls it.
    static void overrideTable(const QString& languageCode, std::optional<StringTable> table);
};

// Fills one placeholder the way every caller must: "%s", "%d", "%t", "%a", "%n" and "%g" replace
// their first occurrence only; "{n}", "{name}", "{title}", "{playlist}", "{names}", "{a}" and
// "{b}" replace every occurrence of the marker. A "%" that no letter follows stays as it is.
[[nodiscard]] QString fillPlaceholder(QString text, QStringView marker, const QString& value);

} // namespace tarvo::i18n
