// Views read texts through Strings.tr(key, Strings.revision): a language change re-evaluates every
// binding that calls it, however deep in the expression the call sits, a function called after
// the change reads the new language, and trDevice gives the device wording of a key.
#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "support/QmlHarness.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QVariant>

using tarvo::i18n::AppStrings;
using tarvo::i18n::LocaleController;
using tarvo::test::QmlHarness;
using namespace Qt::StringLiterals;

namespace {

// Nested covers calls inside a larger expression, device the wording variant, and label a plain
// function. No binding holds the function's result, so it shows the new language only by being
// called again.
constexpr char kStringsLanguagePage[] = R"(
import QtQuick
import TarvoTV

Item {
    id: page
    property bool plain: true
    // The call inside a ternary and a concatenation, not the whole binding.
    property string nested: (page.plain ? Strings.tr("close", Strings.revision) : "") + " / "
                            + Strings.tr("later", Strings.revision).toUpperCase()
    property string device: Strings.trDevice("mac_address", Strings.revision)
    function label(): string { return Strings.tr("stay", Strings.revision) }
}
)";

// Asks the string table directly, without the QML side, so the expected texts do not depend on the
// bindings under test.
QString tableText(const char* code, const QString& key) {
    return AppStrings::translate(QString::fromLatin1(code), key);
}

// Builds what the nested property should read while plain is true: the "close" text, a slash
// between spaces, then the "later" text in capitals.
QString nestedIn(const char* code) {
    return tableText(code, u"close"_s) + u" / "_s + tableText(code, u"later"_s).toUpper();
}

// The QML function declares string as its return type, so the result can be received as a QString.
// It stays empty if the call fails.
QString callLabel(QObject* root) {
    QString out;
    QMetaObject::invokeMethod(root, "label", Q_RETURN_ARG(QString, out));
    return out;
}

class StringsLanguage : public ::testing::Test {
protected:
    // The controller is one shared instance, so a language set by a test would otherwise carry
    // over into the tests that run after it.
    void TearDown() override { LocaleController::instance().setLanguage(QString()); }
};

TEST_F(StringsLanguage, ALanguageChangeRetranslatesBindingsAndCalls) {
    LocaleController::instance().setLanguage(u"en"_s);
    QmlHarness h;
    ASSERT_TRUE(h.loadData(kStringsLanguagePage)) << h.errors().toStdString();
    QObject* root = h.root();
    ASSERT_EQ(root->property("nested").toString(), nestedIn("en"));
    ASSERT_EQ(callLabel(root), tableText("en", u"stay"_s));

    // The same page stays loaded through all three languages, so each new text must come from a
    // re-evaluation and not from a new load.
    for (const char* code : {"de", "ar", "ja"}) {
        SCOPED_TRACE(code);
        // If a language had the same texts as English, a binding that never updated would pass
        // unnoticed.
        ASSERT_NE(nestedIn(code), nestedIn("en")) << "the fixture needs keys this language translates";
        LocaleController::instance().setLanguage(QString::fromLatin1(code));
        EXPECT_EQ(root->property("nested").toString(), nestedIn(code));
        EXPECT_EQ(callLabel(root), tableText(code, u"stay"_s));
        EXPECT_NE(callLabel(root), tableText("en", u"stay"_s));
    }
    // The other arm of the ternary is live too.
    root->setProperty("plain", false);
    // The loop ended on "ja", which is still active. With plain false the first part is empty, so
    // the text begins with the separator.
    EXPECT_EQ(root->property("nested").toString(), u" / "_s + tableText("ja", u"later"_s).toUpper());
}

TEST_F(StringsLanguage, TrDeviceGivesTheDeviceWordingAndFollowsTheLanguage) {
    LocaleController::instance().setLanguage(u"en"_s);
    QmlHarness h;
    ASSERT_TRUE(h.loadData(kStringsLanguagePage)) << h.errors().toStdString();
    QObject* root = h.root();
    // "mac_address" reads as the device's id on this device.
    EXPECT_EQ(root->property("device").toString(), tableText("en", u"device_id"_s));
    // Shows that the two keys have different English texts; otherwise the check above could not
    // tell the device wording from the ordinary one.
    EXPECT_NE(root->property("device").toString(), tableText("en", u"mac_address"_s));

    LocaleController::instance().setLanguage(u"de"_s);
    EXPECT_EQ(root->property("device").toString(), AppStrings::translateDevice(u"de", u"mac_address"_s));
    // The property must have left its English value, so a page that ignored the change fails here
    // too.
    EXPECT_NE(root->property("device").toString(), tableText("en", u"device_id"_s));
}

} // namespace
