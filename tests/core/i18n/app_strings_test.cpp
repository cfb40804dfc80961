/*
 * Checks how a text is found for a language and a key, and that the English table is complete and
 * well formed. A lookup first resolves the language code, then tries that language's table, then
 * English, and at last shows the key itself; the device variant also chooses between TV and PC
 * wording. The lookup tests replace three tables through AppStrings' static overrides and lift
 * them afterwards, while the English tests read the real table. The closing test fills
 * placeholders in real texts, the way a screen would.
 */
#include "core/i18n/AppStrings.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using tarvo::i18n::AppStrings;
using tarvo::i18n::StringTable;

namespace {

// Small known tables stand in for the translators' files, so these cases do not depend on which
// language files happen to be present.
class WithTables : public ::testing::Test {
protected:
    // The Spanish table has gaps on purpose: it lacks "movies" and "mac_address", and it has
    // "name_this_device" without a PC form, so each fallback can be reached.
    void SetUp() override {
        AppStrings::overrideTable(
            QStringLiteral("es"),
            StringTable{{QStringLiteral("home"), QStringLiteral("Inicio")},
                        {QStringLiteral("name_this_device"), QStringLiteral("Nombra este televisor")},
                        {QStringLiteral("hw_decode_on"), QStringLiteral("Activado (TV)")},
                        {QStringLiteral("hw_decode_on_pc"), QStringLiteral("Activado (equipo)")}});
        // Hebrew and Indonesian are here because the obsolete codes "iw" and "in" must lead to
        // them.
        AppStrings::overrideTable(QStringLiteral("he"), StringTable{{QStringLiteral("home"), QStringLiteral("בית")}});
        AppStrings::overrideTable(QStringLiteral("id"),
                                  StringTable{{QStringLiteral("home"), QStringLiteral("Beranda")}});
    }
    // The overrides are static, so each language set above must be listed here too, or its small
    // table would leak into later tests.
    void TearDown() override {
        for (const char* code : {"es", "he", "id"}) AppStrings::overrideTable(QString::fromLatin1(code), std::nullopt);
    }
};

struct LookupCase {
    const char* name;
    const char* language;
    const char* key;
    const char* expected;
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture with the parameters, so the tables are set and lifted around each single row.
class Lookup : public WithTables, public ::testing::WithParamInterface<LookupCase> {};

// For example, "es" with "movies" misses the Spanish table and gives the English "Movies", while a
// key that English lacks too comes back unchanged.
TEST_P(Lookup, FallsBackFromLanguageToEnglishToKey) {
    const auto& c = GetParam();
    EXPECT_EQ(AppStrings::translate(QString::fromUtf8(c.language), QString::fromUtf8(c.key)),
              QString::fromUtf8(c.expected));
}

// Expected texts for es, he and id come from the small tables above. The other rows read the real
// ones, so a reworded English "Home" or "Movies" has to be changed here as well.
const LookupCase kLookups[] = {
    {"SpanishKeyFromSpanishTable", "es", "home", "Inicio"},
    {"MissingSpanishKeyShowsEnglish", "es", "movies", "Movies"},
    {"KeyNoTableHoldsShowsItself", "es", "no_such_key_anywhere", "no_such_key_anywhere"},
    {"EnglishMissingKeyShowsItself", "en", "no_such_key_anywhere", "no_such_key_anywhere"},
    {"English", "en", "home", "Home"},
    {"UnsupportedLanguageReadsEnglish", "fi", "home", "Home"},
    {"EmptyCodeReadsEnglish", "", "home", "Home"},
    {"ObsoleteHebrewCode", "iw", "home", "בית"},
    {"ObsoleteIndonesianCode", "in", "home", "Beranda"},
    {"RegionalLocaleName", "es_MX", "home", "Inicio"},
    // Korean translates every English key, the late PC wording included.
    {"LateKeyReadsFromTheLanguageFile", "ko", "bulk_hide_body_pc",
     "이 기기와 연결된 모든 TV에서 숨겨집니다. 이 화면에서 다시 표시할 수 있습니다."},
};
// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, Lookup, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(info.param.name); });

// The chosen key and the final text are held apart, so a failure shows whether the choice or the
// lookup went wrong.
struct DeviceCase {
    const char* name;
    const char* language;
    const char* key;
    const char* expectedKey;
    const char* expectedText;
};
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class DeviceWording : public WithTables, public ::testing::WithParamInterface<DeviceCase> {};

// The PC wording wins if the language has it, or if the language has neither form and English must
// step in. Only a translated plain form without a PC one keeps the plain key: a Spanish text about
// a TV is preferred to an English one about a PC.
TEST_P(DeviceWording, PicksThePcWordingUnlessOnlyThePlainOneIsTranslated) {
    const auto& c = GetParam();
    const QString lang = QString::fromUtf8(c.language);
    const QString key = QString::fromUtf8(c.key);
    EXPECT_EQ(AppStrings::deviceWordingKey(lang, key), QString::fromUtf8(c.expectedKey));
    EXPECT_EQ(AppStrings::translateDevice(lang, key), QString::fromUtf8(c.expectedText));
}

// The PC key is not always the plain key plus "_pc": "mac_address" leads to "device_id". Keys
// without a PC counterpart, such as "home", go through the ordinary lookup.
const DeviceCase kDeviceCases[] = {
    {"EnglishUsesPcWording", "en", "name_this_device", "name_this_device_pc", "Name this device"},
    {"EnglishMacAddressBecomesDeviceId", "en", "mac_address", "device_id", "Device ID"},
    {"EnglishHint", "en", "name_this_device_hint", "name_this_device_hint_pc", "Office computer"},
    {"EnglishBulkHide", "en", "bulk_hide_body", "bulk_hide_body_pc",
     "They will be hidden on this device and on every TV linked to it. You can bring them back from this same screen."},
    {"SpanishPlainTranslatedPcNot", "es", "name_this_device", "name_this_device", "Nombra este televisor"},
    {"SpanishBothTranslated", "es", "hw_decode_on", "hw_decode_on_pc", "Activado (equipo)"},
    {"SpanishNeitherTranslatedShowsEnglishPc", "es", "mac_address", "device_id", "Device ID"},
    {"KeyOutsideTableBehavesAsTr", "es", "home", "home", "Inicio"},
    {"UnknownKeyStaysKey", "en", "no_such_key", "no_such_key", "no_such_key"},
};
INSTANTIATE_TEST_SUITE_P(Table, DeviceWording, ::testing::ValuesIn(kDeviceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Languages, TwentySixInSettingsOrderWithFourRightToLeft) {
    const QStringList codes = AppStrings::supportedLocales();
    // Compares the order as well as the content, so a new language has to be added at the same
    // place in this string.
    EXPECT_EQ(codes,
              QString::fromLatin1("en es pt fr de it nl pl el ro sv ru uk tr ar fa he ur hi bn id vi th zh ja ko")
                  .split(QLatin1Char(' ')));
    QStringList rtl;
    for (const auto& lang : AppStrings::languages()) {
        if (lang.rtl) rtl.append(lang.code);
        EXPECT_FALSE(lang.nativeName.isEmpty()) << lang.code.toStdString();
        EXPECT_FALSE(lang.englishName.isEmpty()) << lang.code.toStdString();
    }
    EXPECT_EQ(rtl,
              (QStringList{QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("he"), QStringLiteral("ur")}));
    // Counted from zero, "he" is entry 16 of the list above, which ties the native names to their
    // codes.
    EXPECT_EQ(AppStrings::languages().at(16).nativeName, QStringLiteral("עברית"));
}

// Old codes map only where a supported language stands behind them: "iw" gives "he", but "ji" and
// "jw" fall to English. Upper case and a region, as in "AR" and "ur-PK", do not matter.
TEST(Languages, ResolvesAliasesAndDirection) {
    const struct {
        const char* code;
        const char* resolved;
        bool rtl;
    } cases[] = {{"iw", "he", true},  {"in", "id", false}, {"mo", "ro", false},   {"ji", "en", false},
                 {"jw", "en", false}, {"AR", "ar", true},  {"ur-PK", "ur", true}, {"fi", "en", false},
                 {"", "en", false},   {"fa", "fa", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(AppStrings::resolveLanguage(QString::fromLatin1(c.code)), QString::fromLatin1(c.resolved)) << c.code;
        // The direction follows the resolved language, so "iw" is right-to-left because "he" is.
        EXPECT_EQ(AppStrings::isRightToLeft(QString::fromLatin1(c.code)), c.rtl) << c.code;
    }
}

// This is not the same set as the right-to-left languages: Hebrew runs right to left but its
// letters stand apart, while Hindi and Bengali join theirs and run left to right.
TEST(AppStrings, OnlyLanguagesWhoseLettersJoinLoseTheirLetterSpacing) {
    for (const auto& lang : AppStrings::languages()) {
        const bool joins = QStringList{QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("ur"),
                                       QStringLiteral("hi"), QStringLiteral("bn")}
                               .contains(lang.code);
        EXPECT_EQ(AppStrings::joinsLetters(lang.code), joins) << lang.code.toStdString();
    }
    // The region is ignored here as well.
    EXPECT_TRUE(AppStrings::joinsLetters(u"ar-EG"));
    EXPECT_FALSE(AppStrings::joinsLetters(u"fi")) << "outside the 26: English";
}

// The English table is the one that holds every key.
TEST(EnglishTable, HoldsEveryKeyWithWellFormedPlaceholders) {
    const auto en = AppStrings::english();
    // With an empty table the loop below would check nothing and still pass.
    ASSERT_FALSE(en->isEmpty());
    // Lower-case words and digits with single underscores between them: "hw_decode_on_pc" fits,
    // "Home" and "a__b" do not.
    const QRegularExpression keyForm(QStringLiteral("^[a-z0-9]+(_[a-z0-9]+)*$"));
    // A "%" followed by a letter must be one of the fillable markers; any other "%" is literal.
    const QRegularExpression percentMarker(QStringLiteral("%([A-Za-z])"));
    const QRegularExpression braceMarker(QStringLiteral("\\{([^}]*)\\}"));
    // A new brace marker in the English texts has to be added here, or this test fails.
    const QStringList braces = {QStringLiteral("n"),        QStringLiteral("name"),  QStringLiteral("title"),
                                QStringLiteral("playlist"), QStringLiteral("names"), QStringLiteral("a"),
                                QStringLiteral("b")};
    for (auto it = en->constBegin(); it != en->constEnd(); ++it) {
        EXPECT_TRUE(keyForm.match(it.key()).hasMatch()) << it.key().toStdString();
        EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
        for (auto m = percentMarker.globalMatch(it.value()); m.hasNext();) {
            // The captured text is a single letter, so searching this string works as a test for
            // membership.
            EXPECT_TRUE(QStringLiteral("sdtang").contains(m.next().captured(1))) << it.key().toStdString();
        }
        // Works on a copy from which each complete marker is cut out; a brace that is left over
        // has no partner, as in "{n" or "n}".
        QString rest = it.value();
        for (auto m = braceMarker.globalMatch(it.value()); m.hasNext();) {
            const auto match = m.next();
            EXPECT_TRUE(braces.contains(match.captured(1))) << it.key().toStdString();
            // Removes each copy of the marker at once; a repeat of it later in the loop finds
            // nothing more to cut.
            rest.remove(match.captured(0));
        }
        EXPECT_FALSE(rest.contains(QLatin1Char('{')) || rest.contains(QLatin1Char('}'))) << it.key().toStdString();
    }
}

// Guards the texts that callers fill in: if a marker were lost from the table, the value would
// silently have no place to go.
TEST(EnglishTable, KeysThatTakeValuesCarryTheirMarkers) {
    const struct {
        const char* key;
        const char* markers; // space-separated, each must occur; "%s%s" means two "%s"
    } cases[] = {
        {"shared_with_you", "%s %t"},
        {"confirm_record_body", "%s%s"},
        {"remove_count_groups", "%n %g"},
        {"episode_range", "{a} {b}"},
        {"recording_low_space_body_pc", "%t %a"},
        {"provider_down_banner", "{playlist}"},
        {"sync_playlists_added", "{names}"},
        {"continue_remove_body", "{title}"},
        {"link_added", "{name}"},
        {"count_channels", "{n}"},
        {"recording_deletes_in", "%d"},
        {"preview_paused_recording", "%s"},
    };
    for (const auto& c : cases) {
        const QString text = AppStrings::translate(u"en", QString::fromLatin1(c.key));
        // "{a} {b}" splits into two markers that are looked for separately, while "%s%s" has no
        // space and stays one entry.
        for (const QString& marker : QString::fromLatin1(c.markers).split(QLatin1Char(' '))) {
            if (marker == QStringLiteral("%s%s")) {
                // A plain contains would be satisfied by one "%s", so the two places are counted.
                EXPECT_EQ(text.count(QStringLiteral("%s")), 2) << c.key;
            } else {
                EXPECT_TRUE(text.contains(marker)) << c.key << " lacks " << marker.toStdString();
            }
        }
    }
    // The text must hold a real line feed, not a backslash followed by an n.
    EXPECT_TRUE(AppStrings::translate(u"en", QStringLiteral("preview_paused_recording")).contains(QLatin1Char('\n')));
    EXPECT_TRUE(AppStrings::translate(u"en", QStringLiteral("err_blocked_msg"))
                    .contains(QStringLiteral("subscription.\n\n1. ")));
}

// The plain lookup never swaps in PC wording: "mac_address" gives "MAC Address" here, though the
// device lookup above gives "Device ID" for it.
TEST(EnglishTable, QuotedTextsStandAsGiven) {
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"mac_address", "MAC Address"},
        {"name_this_device", "Name this TV"},
        {"name_this_device_hint", "Lounge TV"},
        {"wx_humidity", "Humidity %s%"},
        {"couldnt_load_counts", "Couldn’t load counts"},
        {"recording_no_volume_pc",
         "There is no room to record on this PC, or the Videos\\TarvoTV folder cannot be written to. Free up some space and try again."},
        {"exit_title", "Close TarvoTV?"},
        {"no_results_found", "Nothing matched that"},
    };
    for (const auto& c : cases) {
        // The expected text is read as UTF-8 because some entries hold typographic characters such
        // as the curly apostrophe; the keys are plain ASCII.
        EXPECT_EQ(AppStrings::translate(u"en", QString::fromLatin1(c.key)), QString::fromUtf8(c.text)) << c.key;
    }
}

TEST(Placeholders, PercentMarkersFillFirstOccurrenceBraceMarkersFillAll) {
    using tarvo::i18n::fillPlaceholder;
    const QString humidity = AppStrings::translate(u"en", QStringLiteral("wx_humidity"));
    // Only "%s" is replaced in "Humidity %s%"; the last percent sign is literal and stays.
    EXPECT_EQ(fillPlaceholder(humidity, u"%s", QStringLiteral("40")), QStringLiteral("Humidity 40%"));

    QString body = AppStrings::translate(u"en", QStringLiteral("confirm_record_body"));
    // Each call fills the first "%s" still open, so the order of the calls decides the places: the
    // programme title first, then the channel.
    body = fillPlaceholder(body, u"%s", QStringLiteral("News at Six"));
    body = fillPlaceholder(body, u"%s", QStringLiteral("BBC One"));
    EXPECT_EQ(body, QStringLiteral("Confirm you want to record “News at Six” on BBC One."));

    QString shared = AppStrings::translate(u"en", QStringLiteral("shared_with_you"));
    // Different markers do not disturb each other: "%s" takes the name and leaves "%t" for the
    // title.
    shared = fillPlaceholder(fillPlaceholder(shared, u"%s", QStringLiteral("Ana")), u"%t", QStringLiteral("Dune"));
    EXPECT_EQ(shared, QStringLiteral("Ana shared “Dune” with you"));

    // Unlike the percent markers, a brace marker is replaced wherever it occurs, so one call fills
    // both.
    EXPECT_EQ(fillPlaceholder(QStringLiteral("{n} of {n}"), u"{n}", QStringLiteral("3")), QStringLiteral("3 of 3"));
    // A marker that has not been given a value yet stays visible in the text.
    EXPECT_EQ(
        fillPlaceholder(AppStrings::translate(u"en", QStringLiteral("episode_range")), u"{a}", QStringLiteral("1")),
        QStringLiteral("Episode 1 - {b}"));
}

} // namespace
