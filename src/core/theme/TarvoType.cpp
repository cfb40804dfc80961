/*
 * Defines the text styles, turns them into QFont objects and looks after the typefaces behind
 * them. Body styles take their colour from the active palette, the others are white, so body
 * styles have to be fetched again after a palette change. The typeface functions work on the names
 * from families(): checkTypefaces reports what each resolves to, and useScriptFaces extends their
 * substitution lists.
 */
#include "core/theme/TarvoType.h"

#include "core/theme/TarvoPalette.h"
#include "core/utils/Log.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace tarvo::theme {

namespace {

// Letter spacing comes last here so that it can be left out, but stands before the colour in
// TextStyle.
TextStyle make(const char* family, int size, int weight, int lineHeight, QColor color, qreal spacing = 0.0) {
    return TextStyle{QString::fromLatin1(family), size, weight, lineHeight, spacing, std::move(color)};
}

const QColor kWhite = QColor(0xFF, 0xFF, 0xFF);

} // namespace

// Carries no line height or colour, since QFont has neither; text using this font must take them
// from the style. For bodyLarge, lineHeightFactor() gives 24 / 16 = 1.5.
QFont TextStyle::font() const {
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0.0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

TextStyle TarvoType::displayLarge() { return make(kDisplayFamily, 32, 800, 40, kWhite); }
TextStyle TarvoType::displayMedium() { return make(kDisplayFamily, 24, 700, 32, kWhite); }
TextStyle TarvoType::displaySmall() { return make(kDisplayFamily, 18, 700, 24, kWhite); }
TextStyle TarvoType::titleLarge() { return make(kBodyFamily, 16, 600, 24, kWhite); }
TextStyle TarvoType::titleMedium() { return make(kBodyFamily, 14, 600, 20, kWhite); }
TextStyle TarvoType::bodyLarge() { return make(kBodyFamily, 16, 400, 24, TarvoColors::textSecondary()); }
TextStyle TarvoType::bodyMedium() { return make(kBodyFamily, 14, 400, 20, TarvoColors::textSecondary()); }
TextStyle TarvoType::bodySmall() { return make(kBodyFamily, 12, 500, 16, TarvoColors::textSecondary()); }
TextStyle TarvoType::labelSmall() { return make(kBodyFamily, 11, 600, 16, kWhite, 0.5); }
TextStyle TarvoType::mono() { return make(kMonoFamily, 12, 400, 16, kWhite); }

QList<std::pair<QString, TextStyle>> TarvoType::textTheme() {
    return {
        {QStringLiteral("displayLarge"), displayLarge()}, {QStringLiteral("displayMedium"), displayMedium()},
        {QStringLiteral("displaySmall"), displaySmall()}, {QStringLiteral("titleLarge"), titleLarge()},
        {QStringLiteral("titleMedium"), titleMedium()},   {QStringLiteral("bodyLarge"), bodyLarge()},
        {QStringLiteral("bodyMedium"), bodyMedium()},     {QStringLiteral("bodySmall"), bodySmall()},
        {QStringLiteral("labelSmall"), labelSmall()},
    };
}

QStringList TarvoType::families() {
    return {QString::fromLatin1(kBodyFamily), QString::fromLatin1(kDisplayFamily), QString::fromLatin1(kMonoFamily)};
}

QList<TypefaceCheck> checkTypefaces(const QStringList& families) {
    QList<TypefaceCheck> out;
    for (const QString& family : families) {
        const QString resolved = QFontInfo(QFont(family)).family();
        // Both tests must pass: the family is known to the font database, and the font Qt picks
        // bears that name, ignoring case.
        const bool ok = QFontDatabase::hasFamily(family) && resolved.compare(family, Qt::CaseInsensitive) == 0;
        out.append({family, resolved, ok});
        if (!ok) {
            log::line(u"THEME",
                      {{u"typeface", family}, {u"status", QStringLiteral("fallback")}, {u"resolved", resolved}});
        }
    }
    return out;
}

void useScriptFaces() {
    // Naskh for Arabic-script words (Arabic, Persian, Urdu): one face with every letter they use.
    static const QStringList kScriptFaces = {QStringLiteral("Noto Sans Arabic UI"), QStringLiteral("Noto Sans Arabic"),
                                             QStringLiteral("Noto Naskh Arabic UI")};
    QStringList installed;
    for (const QString& face : kScriptFaces) {
        if (QFontDatabase::hasFamily(face)) installed.append(face);
    }
    // With none of the faces installed, the substitution lists stay untouched.
    if (installed.isEmpty()) return;
    for (const QString& family : TarvoType::families()) {
        // Substitutes already registered keep their place ahead of the script faces, which follow
        // in the order of kScriptFaces. Names already present are skipped, so a repeated call adds
        // no duplicates.
        QStringList substitutes = QFont::substitutes(family);
        for (const QString& face : installed) {
            if (!substitutes.contains(face)) substitutes.append(face);
        }
        QFont::insertSubstitutions(family, substitutes);
    }
}

} // namespace tarvo::theme
