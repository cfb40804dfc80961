#include "core/i18n/AppStrings.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using tarvo::i18n::AppStrings;

namespace {

// The same resource folder AppStrings reads its tables from.
QString resourcePath(const QString& code) {
    return QStringLiteral(":/tarvo/i18n/lang/") + code + QStringLiteral(".json");
}

// A flat JSON object read in document order (QJsonObject sorts its keys and folds duplicates).
struct OrderedTable {
    std::vector<std::pair<QString, QString>> entries;
    QString error; // empty when the text is a flat object of string values
};

OrderedTable readOrdered(const QByteArray& bytes) {
    OrderedTable out;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        out.error = QStringLiteral("not JSON: ") + err.errorString();
        return out;
    }
    if (!doc.isObject()) {
        out.error = QStringLiteral("not a JSON object");
        return out;
    }
    const QJsonObject obj = doc.object();
    for (auto it = obj.constBegin(); it != obj.constEnd(); ++it) {
        if (!it.value().isString()) {
            out.error = QStringLiteral("value of ") + it.key() + QStringLiteral(" is not a string");
            return out;
        }
    }
    // With every value a string, the string literals of the text alternate key, value, key, …
    std::vector<QByteArray> literals;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '"') continue;
        const qsizetype start = i++;
        while (i < bytes.size() && bytes[i] != '"') i += (bytes[i] == '\\') ? 2 : 1;
        literals.push_back(bytes.mid(start, i - start + 1));
    }
    QByteArray array = "[";
    for (size_t i = 0; i < literals.size(); ++i) array += (i ? "," : "") + literals[i];
    array += "]";
    const QJsonArray decoded = QJsonDocument::fromJson(array).array();
    for (qsizetype i = 0; i + 1 < decoded.size(); i += 2) {
        out.entries.emplace_back(decoded[i].toString(), decoded[i + 1].toString());
    }
    return out;
}

// The fill-in markers callers replace; a translation must carry the English text's markers.
constexpr const char16_t* kMarkers[] = {u"%s",     u"%d",      u"%t",         u"%a",      u"%n",  u"%g", u"{n}",
                                        u"{name}", u"{title}", u"{playlist}", u"{names}", u"{a}", u"{b}"};

// Everything wrong with one translated table against the English one, one line per fault.
std::vector<std::string> problems(const OrderedTable& table, const OrderedTable& english) {
    std::vector<std::string> out;
    auto add = [&](const QString& line) { out.push_back(line.toStdString()); };
    if (!table.error.isEmpty()) {
        add(table.error);
        return out;
    }
    // English key -> (position, text)
    std::map<QString, std::pair<size_t, QString>> en;
    for (size_t i = 0; i < english.entries.size(); ++i) {
        en.emplace(english.entries[i].first, std::pair{i, english.entries[i].second});
    }

    // Every English key, named when missing so the fix is plain from the output.
    std::set<QString> held;
    for (const auto& entry : table.entries) held.insert(entry.first);
    QStringList missing;
    for (const auto& [key, text] : english.entries) {
        if (!held.contains(key)) missing << key;
    }
    if (!missing.isEmpty()) {
        add(QStringLiteral("missing %1 of %2 English keys: ").arg(missing.size()).arg(english.entries.size()) +
            missing.join(QStringLiteral(", ")));
    }
    // Keys in the English table's order, each once.
    std::optional<size_t> previous;
    for (const auto& [key, text] : table.entries) {
        const auto it = en.find(key);
        if (it == en.end()) {
            add(key + QStringLiteral(": not an English key"));
            continue;
        }
        const size_t at = it->second.first;
        if (previous && at <= *previous) add(key + QStringLiteral(": out of the English table's order or repeated"));
        previous = at;
        if (text.trimmed().isEmpty()) add(key + QStringLiteral(": empty text"));
        const QString& source = it->second.second;
        for (const char16_t* m : kMarkers) {
            const QString marker = QString::fromUtf16(m);
            const auto want = source.count(marker);
            const auto have = text.count(marker);
            // "%" markers replace their first occurrence only, so the number must match exactly;
            // "{…}" markers replace every occurrence, so repeating one is harmless.
            const bool ok = marker.startsWith(u'%') ? have == want : (want == 0 ? have == 0 : have > 0);
            if (!ok) add(key + QStringLiteral(": has %1× %2, English has %3×").arg(have).arg(marker).arg(want));
        }
        if (source.count(u'\n') != text.count(u'\n')) add(key + QStringLiteral(": line breaks differ from English"));
        // The product name stays as it is in every language.
        const QString brand = QStringLiteral("TarvoTV");
        if (source.contains(brand) && !text.contains(brand)) add(key + QStringLiteral(": lost the product name"));
    }
    return out;
}

OrderedTable readResource(const QString& code) {
    QFile file(resourcePath(code));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return readOrdered(file.readAll());
}

const OrderedTable& englishTable() {
    static const OrderedTable en = readResource(QStringLiteral("en"));
    return en;
}

class LanguageTable : public ::testing::TestWithParam<QString> {};

TEST_P(LanguageTable, HoldsEveryEnglishKeyWithTheSamePlaceholders) {
    const QString code = GetParam();
    ASSERT_TRUE(QFile::exists(resourcePath(code))) << "no table for " << code.toStdString();
    ASSERT_GT(englishTable().entries.size(), 1000u);

    const OrderedTable table = readResource(code);
    const auto found = problems(table, englishTable());
    for (const auto& p : found) ADD_FAILURE() << code.toStdString() << ": " << p;

    // The lookup reads the same file: every text comes back for this language.
    const auto loaded = AppStrings::table(code);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), qsizetype(table.entries.size()));
    for (const auto& [key, text] : table.entries) {
        if (AppStrings::translate(code, key) != text) {
            ADD_FAILURE() << code.toStdString() << ": lookup of " << key.toStdString() << " differs from the file";
            break;
        }
    }
}

QStringList translatedLanguages() {
    QStringList codes = AppStrings::supportedLocales();
    codes.removeAll(QStringLiteral("en"));
    return codes;
}

INSTANTIATE_TEST_SUITE_P(All, LanguageTable, ::testing::ValuesIn(translatedLanguages()),
                         [](const auto& info) { return info.param.toStdString(); });

TEST(LanguageTables, TwentyFiveLanguagesBesideEnglish) {
    EXPECT_EQ(translatedLanguages().size(), 25);
    // The file read in order, duplicates kept, holds as many keys as the program's table: no key
    // is written twice, so none silently replaces another.
    EXPECT_EQ(englishTable().entries.size(), size_t(AppStrings::english()->size()));
    EXPECT_TRUE(englishTable().error.isEmpty()) << englishTable().error.toStdString();
}

// The checker itself must catch each kind of fault, or a passing table proves nothing.
struct FaultCase {
    const char* name;
    const char* json;
    const char* expectedProblem; // a piece of one reported problem; "" for a sound table
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Checker : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Checker, ReportsTheFault) {
    const OrderedTable english = readOrdered(
        R"({"a":"Hello %s","b":"{n} items","c":"Line one\nLine two","d":"Plain","e":"%s on %s"})");
    ASSERT_TRUE(english.error.isEmpty());
    const FaultCase& c = GetParam();
    const auto found = problems(readOrdered(QByteArray(c.json)), english);
    if (*c.expectedProblem == '\0') {
        EXPECT_TRUE(found.empty()) << found.front();
        return;
    }
    ASSERT_FALSE(found.empty());
    bool named = false;
    for (const auto& p : found) named = named || p.find(c.expectedProblem) != std::string::npos;
    EXPECT_TRUE(named) << found.front();
}

TEST(ProductNameCheck, ReportsALostProductName) {
    const OrderedTable english = readOrdered(R"({"a":"Close TarvoTV?","b":"Close"})");
    EXPECT_TRUE(problems(readOrdered(R"({"a":"TarvoTV schließen?","b":"Schließen"})"), english).empty());
    const auto found = problems(readOrdered(R"({"a":"Tarvo TV schließen?","b":"Schließen"})"), english);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front(), "a: lost the product name");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Checker,
    ::testing::Values(
        FaultCase{"sound", R"({"a":"Hola %s","b":"{n} cosas","c":"Una\nDos","d":"Sencillo","e":"%s en %s"})", ""},
        FaultCase{"escaped_quotes_and_marker_moved",
                  R"({"a":"\"%s\", hola","b":"Artículos: {n}","c":"Una\nDos","d":"\\","e":"%s en %s"})", ""},
        FaultCase{"missing_percent", R"({"a":"Hola","b":"{n} cosas","c":"Una\nDos","d":"Sencillo","e":"%s en %s"})",
                  "0× %s"},
        FaultCase{"one_of_two_percent", R"({"a":"Hola %s","b":"{n} cosas","c":"Una\nDos","d":"Sencillo","e":"%s en"})",
                  "1× %s"},
        FaultCase{"missing_brace", R"({"a":"Hola %s","b":"n cosas","c":"Una\nDos","d":"Sencillo","e":"%s en %s"})",
                  "{n}"},
        FaultCase{"added_marker", R"({"a":"Hola %s","b":"{n} cosas","c":"Una\nDos","d":"Sencillo %d","e":"%s en %s"})",
                  "%d"},
        FaultCase{"empty_text", R"({"a":"Hola %s","b":"{n} cosas","c":"Una\nDos","d":"  ","e":"%s en %s"})", "empty"},
        FaultCase{"lost_line_break", R"({"a":"Hola %s","b":"{n} cosas","c":"Una Dos","d":"Sencillo","e":"%s en %s"})",
                  "line breaks"},
        FaultCase{"foreign_key", R"({"a":"Hola %s","b":"{n} cosas","c":"Una\nDos","d":"Sencillo","zz":"x"})",
                  "not an English key"},
        FaultCase{"out_of_order", R"({"a":"Hola %s","b":"{n} cosas","c":"Una\nDos","e":"%s en %s","d":"Sencillo"})",
                  "d: out of"},
        FaultCase{"missing_last", R"({"a":"Hola %s","b":"{n} cosas","c":"Una\nDos","d":"Sencillo"})",
                  "missing 1 of 5 English keys: e"},
        FaultCase{"missing_two", R"({"a":"Hola %s","c":"Una\nDos","e":"%s en %s"})",
                  "missing 2 of 5 English keys: b, d"},
        FaultCase{"repeated",
                  R"({"a":"Hola %s","b":"{n} cosas","b":"{n} cosas","c":"Una\nDos","d":"Sencillo","e":"%s en %s"})",
                  "b: out of"},
        FaultCase{"non_string", R"({"a":"Hola %s","b":2})", "not a string"},
        FaultCase{"broken_json", R"({"a":"Hola %s",)", "not JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
