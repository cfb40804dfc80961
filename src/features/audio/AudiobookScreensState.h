/*
 * Declares the objects QML binds to for the audiobook catalogue and for one book. Each holds a
 * weak pointer to the container, a copy of the last list read and a row model built from that
 * copy. QML calls the invokables, with text or a row index where one is needed, and a single
 * changed signal tells it to read the varying properties again. The model pointers stay constant,
 * since just the rows inside them are replaced.
 */
#pragma once

// The audiobook pages: the catalogue and its search, one book with its chapters, and the chapter
// player (AudioPlayerState), which goes on from chapter to chapter.

#include "core/utils/QueuedOnce.h"
#include "features/audio/AudioRows.h"
#include "features/audio/AudiobookFeeds.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::audio {

class AudiobooksState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the audiobooks launcher")
    // The banner's colour, the same in every palette.
    Q_PROPERTY(QColor tint READ tint CONSTANT)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* books READ books CONSTANT)
public:
    explicit AudiobooksState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] static QColor tint() { return {0xF5, 0x9E, 0x0B}; }
    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] QString query() const { return m_query; }
    [[nodiscard]] QAbstractListModel* books() { return &m_books; }

    Q_INVOKABLE void submit(const QString& text);
    // Clearing the field brings the catalogue back without a submit.
    Q_INVOKABLE void textEdited(const QString& text);
    Q_INVOKABLE void retry();
    // Takes a row position in books; one outside the current list is ignored, as is a call after
    // the container has gone.
    Q_INVOKABLE void open(int index);

Q_SIGNALS:
    void changed();

private:
    void setQuery(const QString& query);
    void refresh();

    QPointer<state::Container> m_container;
    // Trimmed search text and key of the watched cell; empty means the catalogue.
    QString m_query;
    QString m_status{QStringLiteral("loading")};
    // Same order and length as the rows in m_books, which open() relies on.
    QList<Audiobook> m_list;
    // Link to the current query's cell, kept so that setQuery() can cut it before watching
    // another.
    QMetaObject::Connection m_link;
    state::RowListModel<AudioItemRow> m_books;
    // Declared last so that it is destroyed first, while the members refresh() uses still exist.
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

class AudiobookDetailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the audiobooks page")
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString authors READ authors CONSTANT)
    Q_PROPERTY(QString meta READ meta CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString coverUrl READ coverUrl CONSTANT)
    Q_PROPERTY(QAbstractListModel* chapters READ chapters CONSTANT)
public:
    AudiobookDetailState(state::Container* container, Audiobook book, QObject* parent = nullptr);

    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] QString title() const { return m_book.title; }
    [[nodiscard]] QString authors() const { return m_book.authors; }
    [[nodiscard]] QString meta() const { return m_book.meta(); }
    [[nodiscard]] QString description() const { return m_book.description; }
    [[nodiscard]] QString coverUrl() const { return m_book.coverUrl; }
    [[nodiscard]] QAbstractListModel* chapters() { return &m_chapters; }

    Q_INVOKABLE void retry();
    Q_INVOKABLE void play(int index);

Q_SIGNALS:
    void changed();

private:
    void refresh();

    QPointer<state::Container> m_container;
    Audiobook m_book;
    QString m_status{QStringLiteral("loading")};
    QList<Chapter> m_list;
    state::RowListModel<AudioItemRow> m_chapters;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

QCoro::Task<> showAudiobooks(QPointer<state::Container> container, QString activity);

} // namespace tarvo::features::audio
