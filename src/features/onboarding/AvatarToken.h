#pragma once

// The avatar token: the short text a profile's avatar is stored as, read by every profile
// picture. "letter:" + one character + ":" + colour, or "icon:" + icon name + ":" + colour, the
// colour being an index 0..11 into the avatar colours.

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

struct AvatarIcon {
    const char* name;     // stored in the token
    const char* material; // the icon drawn for it
};

// What a token says, as a profile picture reads it.
struct AvatarLook {
    enum class Kind { letter, icon, other };
    Kind kind{Kind::other};
    QString letter; // "?" for an empty letter
    QString icon;   // token name; a name outside the table is kept as given
    int colour{0};
};

// What the profile editor takes from a stored token: letter mode unless the token names a
// known icon; the letter itself always follows the name.
struct AvatarChoice {
    bool useIcon{false};
    QString icon{QStringLiteral("star")};
    int colour{0};
};

class AvatarToken : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList colours READ colourList CONSTANT)
    Q_PROPERTY(QStringList icons READ iconNames CONSTANT)
public:
    static constexpr int kColourCount = 12;
    static const std::array<QColor, kColourCount>& colours();
    // In picker order; the first is the default.
    static const std::array<AvatarIcon, 12>& iconTable();

    [[nodiscard]] static int wrapColour(int index);
    [[nodiscard]] static QString letterToken(const QString& name, int colour);
    [[nodiscard]] static QString iconToken(const QString& icon, int colour);
    [[nodiscard]] static AvatarLook look(const QString& token);
    [[nodiscard]] static AvatarChoice choiceFrom(const QString& token, AvatarChoice current = {});
    // The Material icon of a token's icon name; "person" for a name outside the table.
    [[nodiscard]] static QString materialIcon(const QString& name);
    [[nodiscard]] static bool isKnownIcon(const QString& name);

    explicit AvatarToken(QObject* parent = nullptr) : QObject(parent) {}
    static AvatarToken* create(QQmlEngine*, QJSEngine*) { return new AvatarToken; }

    Q_INVOKABLE [[nodiscard]] QString letterFor(const QString& name, int colour) const {
        return letterToken(name, colour);
    }
    Q_INVOKABLE [[nodiscard]] QString iconFor(const QString& icon, int colour) const { return iconToken(icon, colour); }
    Q_INVOKABLE [[nodiscard]] QString materialFor(const QString& name) const { return materialIcon(name); }
    // {kind: "letter" | "icon" | "other", letter, icon (Material name), colour (a colour, or
    // undefined for "other")} for the picture.
    Q_INVOKABLE [[nodiscard]] QVariantMap describe(const QString& token) const;

    [[nodiscard]] QVariantList colourList() const;
    [[nodiscard]] QStringList iconNames() const;
};

} // namespace tarvo::ui
