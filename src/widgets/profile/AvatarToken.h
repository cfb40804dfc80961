#pragma once

// The avatar token: the short text a profile's avatar is stored as, read by every profile
// picture. "letter:" + one character + ":" + colour, or "icon:" + icon name + ":" + colour, the
// colour being an index 0..11 into the avatar colours.

#include "state/lists/RowListModel.h"

#include <QColor>
#include <QObject>
#include <QString>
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

// One swatch of the colour picker.
struct AvatarColourRow {
    int index{0}; // the colour part of a token
    QColor colour;
    bool operator==(const AvatarColourRow&) const = default;
    [[nodiscard]] int key() const { return index; }
    // Roles: "colour" (color).
    static std::vector<state::RowRole<AvatarColourRow>> roles() { return {{"colour", &AvatarColourRow::colour}}; }
};

// One choice of the icon picker.
struct AvatarIconRow {
    QString name;     // stored in the token
    QString material; // the icon drawn for it
    bool operator==(const AvatarIconRow&) const = default;
    [[nodiscard]] const QString& key() const { return name; }
    // Roles: "name" (string), "material" (string, a Material icon name).
    static std::vector<state::RowRole<AvatarIconRow>> roles() {
        return {{"name", &AvatarIconRow::name}, {"material", &AvatarIconRow::material}};
    }
};

class AvatarToken : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The picker's colours in token order (rows: AvatarColourRow).
    Q_PROPERTY(QAbstractListModel* colours READ colourModel CONSTANT)
    // The picker's icons in picker order (rows: AvatarIconRow).
    Q_PROPERTY(QAbstractListModel* icons READ iconModel CONSTANT)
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

    explicit AvatarToken(QObject* parent = nullptr);
    static AvatarToken* create(QQmlEngine*, QJSEngine*) { return new AvatarToken; }

    Q_INVOKABLE [[nodiscard]] QString letterFor(const QString& name, int colour) const {
        return letterToken(name, colour);
    }
    Q_INVOKABLE [[nodiscard]] QString iconFor(const QString& icon, int colour) const { return iconToken(icon, colour); }
    Q_INVOKABLE [[nodiscard]] QString materialFor(const QString& name) const { return materialIcon(name); }
    // {kind: "letter" | "icon" | "other", letter, icon (Material name), colour (a colour, or
    // undefined for "other")} for the picture.
    Q_INVOKABLE [[nodiscard]] QVariantMap describe(const QString& token) const;

    [[nodiscard]] const state::RowListModel<AvatarColourRow>* colourModel() const { return &m_colours; }
    [[nodiscard]] QAbstractListModel* colourModel() { return &m_colours; }
    [[nodiscard]] const state::RowListModel<AvatarIconRow>* iconModel() const { return &m_icons; }
    [[nodiscard]] QAbstractListModel* iconModel() { return &m_icons; }

private:
    state::RowListModel<AvatarColourRow> m_colours;
    state::RowListModel<AvatarIconRow> m_icons;
};

} // namespace tarvo::ui
