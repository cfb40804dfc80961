/*
 * Declares the state behind two QML pages, a list of podcasts for one term and the episode list of
 * one podcast, and the coroutine that pushes the first of them. Each class keeps the full Podcast
 * or Episode values next to a row model, and QML draws the model and calls back with a tile's
 * index. Both start in "loading" and own a QueuedOnce that runs their private refresh(), the step
 * that must bring data, rows and status into line.
 */
#pragma once

// The podcast pages: the search by topic or typed term, one podcast's episodes, and the episode
// player (AudioPlayerState).

#include "core/utils/QueuedOnce.h"
#include "features/audio/AudioRows.h"
#include "features/audio/PodcastFeeds.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::audio {

// The topic chips: (label key, term), News first.
[[nodiscard]] const QList<std::pair<QString, QString>>& podcastTopics();

class PodcastsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the podcasts launcher")
    // "loading", "error", "empty" or "ready".
    // The banner's colour, the same in every palette.
    Q_PROPERTY(QColor tint READ tint CONSTANT)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString term READ term NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* topics READ topics CONSTANT)
    Q_PROPERTY(QAbstractListModel* podcasts READ podcasts CONSTANT)
public:
    explicit PodcastsState(state::Container* container, QObject* parent = nullptr);

    // Static and CONSTANT: QML reads this purple once and is never told of a change.
    [[nodiscard]] static QColor tint() { return {0xA8, 0x55, 0xF7}; }
    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] QString term() const { return m_term; }
    [[nodiscard]] QAbstractListModel* topics() { return &m_topics; }
    [[nodiscard]] QAbstractListModel* podcasts() { return &m_podcasts; }

    // A typed term: trimmed; an empty one or the current one changes nothing.
    Q_INVOKABLE void submit(const QString& text);
    Q_INVOKABLE void selectTopic(int index);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void open(int index);

Q_SIGNALS:
    // The one notify signal for both status and term, so a single emit makes bindings on either
    // read again.
    void changed();

private:
    void setTerm(const QString& term);
    void refresh();

    // Turns null by itself when the container is destroyed, so check it before each use.
    QPointer<state::Container> m_container;
    QString m_term;
    QString m_status{QStringLiteral("loading")};
    QList<Podcast> m_list;
    // Keeping the handle lets this one connection be dropped without touching the object's others.
    QMetaObject::Connection m_link;
    state::RowListModel<AudioChipRow> m_topics;
    state::RowListModel<AudioItemRow> m_podcasts;
    // Declared last on purpose to keep: its callback captures this and works on the members above,
    // so it must be built after them and destroyed before them.
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

class PodcastDetailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the podcasts page")
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString author READ author CONSTANT)
    Q_PROPERTY(QString genre READ genre CONSTANT)
    Q_PROPERTY(QString artUrl READ artUrl CONSTANT)
    Q_PROPERTY(QAbstractListModel* episodes READ episodes CONSTANT)
public:
    PodcastDetailState(state::Container* container, Podcast podcast, QObject* parent = nullptr);

    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] QString title() const { return m_podcast.title; }
    [[nodiscard]] QString author() const { return m_podcast.author; }
    [[nodiscard]] QString genre() const { return m_podcast.genre; }
    [[nodiscard]] QString artUrl() const { return m_podcast.artworkUrl; }
    [[nodiscard]] QAbstractListModel* episodes() { return &m_episodes; }

    Q_INVOKABLE void retry();
    Q_INVOKABLE void play(int index);

Q_SIGNALS:
    void changed();

private:
    void refresh();

    QPointer<state::Container> m_container;
    // Title, author, genre and artwork are CONSTANT properties read from here, so this value must
    // not change after construction.
    Podcast m_podcast;
    QString m_status{QStringLiteral("loading")};
    QList<Episode> m_list;
    state::RowListModel<AudioItemRow> m_episodes;
    // Stays the last member, so it is destroyed before the list and model its callback touches.
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

// Pushes the podcasts page; completes when it has left.
QCoro::Task<> showPodcasts(QPointer<state::Container> container, QString activity);

} // namespace tarvo::features::audio
