#pragma once

// The Radio screen: genre chips over the directory's lists, a search text and a first-letter
// filter over the loaded list, and the stations as tiles that open the radio player.

#include "core/utils/QueuedOnce.h"
#include "features/audio/AudioRows.h"
#include "features/audio/RadioDirectory.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::audio {

// The genre strip: (label key, directory key), "popular" first.
[[nodiscard]] const QList<std::pair<QString, QString>>& radioGenres();
// The letter strip's texts after "All": "#" and "A" to "Z".
[[nodiscard]] const QStringList& radioLetters();
// The stations whose name holds `query` (trimmed, any case) and starts with `letter` ("#": anything
// but A to Z; empty: any), in list order.
[[nodiscard]] QList<RadioStation> filterStations(const QList<RadioStation>& stations, const QString& query,
                                                 const QString& letter);

class RadioScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error", "empty" (the directory has none), "filtered" (the filters leave none) or
    // "ready".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(int genreIndex READ genreIndex NOTIFY statusChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY statusChanged)
    Q_PROPERTY(QAbstractListModel* genres READ genres CONSTANT)
    Q_PROPERTY(QAbstractListModel* letters READ letters CONSTANT)
    Q_PROPERTY(QAbstractListModel* stations READ stations CONSTANT)
public:
    explicit RadioScreenState(QObject* parent = nullptr);
    RadioScreenState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] int genreIndex() const { return m_genre; }
    [[nodiscard]] QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    [[nodiscard]] QAbstractListModel* genres() { return &m_genres; }
    [[nodiscard]] QAbstractListModel* letters() { return &m_letters; }
    [[nodiscard]] QAbstractListModel* stations() { return &m_stations; }
    [[nodiscard]] const QList<RadioStation>& shown() const { return m_shown; }

    Q_INVOKABLE void selectGenre(int index);
    // 0 is "All"; choosing the chosen letter again clears it.
    Q_INVOKABLE void selectLetter(int index);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void play(int index);

Q_SIGNALS:
    void statusChanged();

private:
    [[nodiscard]] QString key() const { return radioGenres().at(m_genre).second; }
    void follow();
    void refresh();

    QPointer<state::Container> m_container;
    int m_genre{0};
    QString m_search;
    QString m_letter;
    QString m_status{QStringLiteral("loading")};
    QList<RadioStation> m_shown;
    QMetaObject::Connection m_link;
    state::RowListModel<AudioChipRow> m_genres;
    state::RowListModel<AudioChipRow> m_letters;
    state::RowListModel<AudioItemRow> m_stations;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

// Pushes the Radio screen as a page of its own (the Free Hub's launcher, Home's card).
QCoro::Task<> showRadio(QPointer<state::Container> container, QString activity);

} // namespace tarvo::features::audio
