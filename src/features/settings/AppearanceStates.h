#pragma once

// The appearance group's three in-place switches (keyboard, clock, temperature unit), the display
// page (channel logos, live auto-preview, display size) and the discover page (the whole row and
// each card). Every control writes through the holder that owns its setting.

#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::settings {

class AppearanceState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ownKeyboard READ ownKeyboard NOTIFY changed)
    Q_PROPERTY(bool clock24 READ clock24 NOTIFY changed)
    Q_PROPERTY(bool fahrenheit READ fahrenheit NOTIFY changed)

public:
    explicit AppearanceState(QObject* parent = nullptr);
    explicit AppearanceState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] bool ownKeyboard() const;
    [[nodiscard]] bool clock24() const;
    [[nodiscard]] bool fahrenheit() const;

    Q_INVOKABLE void toggleKeyboard();
    Q_INVOKABLE void toggleClock();
    Q_INVOKABLE void toggleFahrenheit();

Q_SIGNALS:
    void changed();

private:
    QPointer<state::Container> m_container;
};

// One display-size chip. Roles: "label", "scale" (real), "selected" (bool).
struct ScaleChipRow {
    QString label;
    double scale{1.0};
    bool selected{false};
    bool operator==(const ScaleChipRow&) const = default;
    [[nodiscard]] const QString& key() const { return label; }
    static std::vector<state::RowRole<ScaleChipRow>> roles();
};

class DisplayState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool channelLogos READ channelLogos NOTIFY changed)
    Q_PROPERTY(bool autoPreview READ autoPreview NOTIFY changed)
    Q_PROPERTY(QString scalePercent READ scalePercent NOTIFY changed)
    // The chip of the current scale, or -1 when the scale is none of the five.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* chips READ chips CONSTANT)

public:
    explicit DisplayState(QObject* parent = nullptr);
    explicit DisplayState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] bool channelLogos() const;
    [[nodiscard]] bool autoPreview() const;
    [[nodiscard]] QString scalePercent() const;
    [[nodiscard]] int selectedIndex() const;
    [[nodiscard]] QAbstractListModel* chips() { return &m_chips; }
    [[nodiscard]] const std::vector<ScaleChipRow>& chipRows() const { return m_chips.rows(); }

    Q_INVOKABLE void setChannelLogos(bool on);
    Q_INVOKABLE void setAutoPreview(bool on);
    Q_INVOKABLE void chooseScale(int index);

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] double scale() const;
    void refreshChips();

    QPointer<state::Container> m_container;
    state::RowListModel<ScaleChipRow> m_chips;
};

// One card of the discover page. Roles: "cardId", "icon", "label", "description", "on" (bool).
struct DiscoverCardRow {
    QString cardId;
    QString icon;
    QString label;
    QString description;
    bool on{true};
    bool operator==(const DiscoverCardRow&) const = default;
    [[nodiscard]] const QString& key() const { return cardId; }
    static std::vector<state::RowRole<DiscoverCardRow>> roles();
};

// A card as the discover page lists it: the label and description are text keys.
struct DiscoverCardSpec {
    QString id;
    QString icon;
    QString label;
    QString description;
};
// The thirteen cards in order, "files" among them.
[[nodiscard]] const QList<DiscoverCardSpec>& discoverCardSpecs();
// The page's rows: every card but "files", switched on unless hidden.
[[nodiscard]] std::vector<DiscoverCardRow> discoverCardRows(const QStringList& hidden);

class DiscoverSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool rowShown READ rowShown NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* cards READ cards CONSTANT)

public:
    explicit DiscoverSectionState(QObject* parent = nullptr);
    explicit DiscoverSectionState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] bool rowShown() const;
    [[nodiscard]] QAbstractListModel* cards() { return &m_cards; }
    [[nodiscard]] const std::vector<DiscoverCardRow>& cardRows() const { return m_cards.rows(); }

    Q_INVOKABLE void setRowShown(bool shown);
    // Ignored while the whole row is hidden: the card switches are disabled then.
    Q_INVOKABLE void setCardOn(const QString& id, bool on);

Q_SIGNALS:
    void changed();

private:
    void refresh();

    QPointer<state::Container> m_container;
    state::RowListModel<DiscoverCardRow> m_cards;
};

} // namespace tarvo::features::settings
