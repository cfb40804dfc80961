#pragma once

// The row of free-feature cards the home shows while the catalogue offers no films and no
// series: which cards this device offers, in which order, how many fit, and what each opens.
// The feature screens belong to their own subsystems, which install their pages over
// `openDiscoverFeatureProvider`; the Free Hub card switches to the Free Hub tab itself.

#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tarvo::features::home {

struct DiscoverCard {
    QString id;
    QString title;   // a translation key
    QString eyebrow; // likewise
    QString icon;
    QString accent; // "#RRGGBB"
    QString activity;
};

// The thirteen cards in declaration order.
[[nodiscard]] const QList<DiscoverCard>& discoverCards();
// Whether this device offers a card: every id but "files".
[[nodiscard]] bool discoverOfferedHere(const QString& id);
// The offered ids in showing order (hub, news, sports, radio, podcasts, audiobooks, trivia, then
// the rest in declaration order); none while the row is hidden.
[[nodiscard]] QStringList offeredDiscoverIds(bool rowHidden, const QStringList& hiddenIds,
                                             const std::function<bool(const QString&)>& switchedOn);
// How many cards fit across `width` (1 to 5) and their width.
struct DiscoverLayout {
    int perRow{1};
    double cardWidth{0};
};
[[nodiscard]] DiscoverLayout discoverLayout(double width);

// Opens a feature's page by card id and completes when it closes; the default opens nothing.
using OpenDiscoverFeature = std::function<QCoro::Task<>(QString id)>;
extern const state::Provider<OpenDiscoverFeature> openDiscoverFeatureProvider;

// One card. Roles: "cardId", "title", "eyebrow", "icon", "accent".
struct DiscoverRow {
    QString cardId;
    QString title;
    QString eyebrow;
    QString icon;
    QString accent;
    bool operator==(const DiscoverRow&) const = default;
    [[nodiscard]] const QString& key() const { return cardId; }
    static std::vector<state::RowRole<DiscoverRow>> roles();
};

class DiscoverBeltState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel* cards READ cards CONSTANT)
    Q_PROPERTY(QString lastOpened READ lastOpened NOTIFY lastOpenedChanged)
public:
    explicit DiscoverBeltState(QObject* parent = nullptr);
    DiscoverBeltState(state::Container* container, QObject* parent);

    [[nodiscard]] QAbstractListModel* cards() { return &m_rows; }
    [[nodiscard]] QString lastOpened() const;

    Q_INVOKABLE [[nodiscard]] double cardWidth(double width) const { return discoverLayout(width).cardWidth; }
    // Remembers the card, then opens its feature; when the page closes, `returned` asks the view
    // to give the card its focus back.
    Q_INVOKABLE void open(const QString& id);
    // Takes and clears the remembered card.
    Q_INVOKABLE QString takeLastOpened();

Q_SIGNALS:
    void lastOpenedChanged();
    void returned(const QString& id);

private:
    void refresh();
    QCoro::Task<> openThenReturn(QString id);

    QPointer<state::Container> m_container;
    state::RowListModel<DiscoverRow> m_rows;
};

} // namespace tarvo::features::home
