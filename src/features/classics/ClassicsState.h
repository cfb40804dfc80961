#pragma once

// The classics page: the shelves in a rail and the selected shelf's films as a grid; a film
// plays in the program's player.

#include "core/utils/QueuedOnce.h"
#include "features/classics/ClassicsFeed.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::classics {

// Pushes the classics page; completes when it has left.
QCoro::Task<> showClassics(QPointer<state::Container> container);

// A shelf of the rail. Roles: "shelfId", "name", "countText" ("12 films"), "selected".
struct ClassicShelfRow {
    QString id;
    QString name;
    QString countText;
    bool selected{false};
    bool operator==(const ClassicShelfRow&) const = default;
    [[nodiscard]] QString key() const { return id; }
    static std::vector<state::RowRole<ClassicShelfRow>> roles();
};

// A film card. Roles: "filmKey", "title", "year", "thumb".
struct ClassicFilmRow {
    QString key_;
    QString title;
    QString year;
    QString thumb;
    bool operator==(const ClassicFilmRow&) const = default;
    [[nodiscard]] QString key() const { return key_; }
    static std::vector<state::RowRole<ClassicFilmRow>> roles();
};

class ClassicsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the classics launcher")
    // "loading", "empty" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(int selected READ selected NOTIFY changed)
    Q_PROPERTY(QString shelfId READ shelfId NOTIFY changed)
    Q_PROPERTY(QString credit READ credit NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* shelves READ shelves CONSTANT)
    Q_PROPERTY(QAbstractListModel* films READ films CONSTANT)
public:
    explicit ClassicsState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] int selected() const { return m_selected; }
    [[nodiscard]] QString shelfId() const;
    [[nodiscard]] QString credit() const { return m_set.credit; }
    [[nodiscard]] QAbstractListModel* shelves() { return &m_shelves; }
    [[nodiscard]] QAbstractListModel* films() { return &m_films; }

    Q_INVOKABLE void selectShelf(int index);
    Q_INVOKABLE void play(int film);
    Q_INVOKABLE static int columnsFor(double width) { return classicsColumns(width); }

Q_SIGNALS:
    void changed();

private:
    void refresh();

    QPointer<state::Container> m_container;
    ClassicsSet m_set;
    QString m_status{QStringLiteral("loading")};
    int m_selected{0};
    state::RowListModel<ClassicShelfRow> m_shelves;
    state::RowListModel<ClassicFilmRow> m_films;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

} // namespace tarvo::features::classics
