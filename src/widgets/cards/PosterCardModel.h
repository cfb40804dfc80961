/*
 * Takes a card's inputs from QML and offers the values derived from them. Setters share one path
 * that ignores equal values, stores the new one, announces it and resolves the address again. The
 * title text and badges are worked out on each read, while the address is stored and has its own
 * signal, because it can change when a lookup answers though no input did.
 */
#pragma once

#include "widgets/cards/PosterLookups.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::ui {

// The poster card's rules without its looks: which address the poster shows (the item's own,
// else its information's cover, else a title match, else the web service's), the title text,
// and which badges apply.
class PosterCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString shownTitle READ shownTitle WRITE setShownTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString posterUrl READ posterUrl WRITE setPosterUrl NOTIFY inputsChanged)
    Q_PROPERTY(QString fallbackId READ fallbackId WRITE setFallbackId NOTIFY inputsChanged)
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY inputsChanged)
    Q_PROPERTY(QString shareTitle READ shareTitle WRITE setShareTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString rating READ rating WRITE setRating NOTIFY inputsChanged)
    Q_PROPERTY(bool isSeries READ isSeries WRITE setIsSeries NOTIFY inputsChanged)
    Q_PROPERTY(bool adult READ adult WRITE setAdult NOTIFY inputsChanged)
    Q_PROPERTY(bool showPlaylistMark READ showPlaylistMark WRITE setShowPlaylistMark NOTIFY inputsChanged)
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(QString titleText READ titleText NOTIFY inputsChanged)
    Q_PROPERTY(bool showsRating READ showsRating NOTIFY inputsChanged)
    Q_PROPERTY(bool showsPlaylistMark READ showsPlaylistMark NOTIFY inputsChanged)
public:
    // Starts listening but resolves nothing, so the address stays empty until an input changes or
    // the lookups report.
    explicit PosterCardModel(QObject* parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    // This title is the one used for matching, even when a shown title replaces it on the card.
    void setTitle(const QString& v) { set(m_title, v); }
    [[nodiscard]] QString shownTitle() const { return m_shownTitle; }
    // Affects titleText only, never the lookups.
    void setShownTitle(const QString& v) { set(m_shownTitle, v); }
    [[nodiscard]] QString posterUrl() const { return m_posterUrl; }
    // A non-empty value wins outright, and no lookup is asked.
    void setPosterUrl(const QString& v) { set(m_posterUrl, v); }
    [[nodiscard]] QString fallbackId() const { return m_fallbackId; }
    // When empty, the lookups by id are skipped, the share lookup included.
    void setFallbackId(const QString& v) { set(m_fallbackId, v); }
    [[nodiscard]] QString playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString& v) { set(m_playlistId, v); }
    // Empty means the item was not shared.
    [[nodiscard]] QString shareTitle() const { return m_shareTitle; }
    // A non-empty value also turns title matching off, so a shared item with neither poster nor
    // fallback id gets an empty address.
    void setShareTitle(const QString& v) { set(m_shareTitle, v); }
    [[nodiscard]] QString rating() const { return m_rating; }
    void setRating(const QString& v) { set(m_rating, v); }
    [[nodiscard]] bool isSeries() const { return m_isSeries; }
    // Selects the series or movie variant of both the id and the title lookups.
    void setIsSeries(bool v) { set(m_isSeries, v); }
    [[nodiscard]] bool adult() const { return m_adult; }
    // Bars the title lookups only; a lookup by id still runs.
    void setAdult(bool v) { set(m_adult, v); }
    [[nodiscard]] bool showPlaylistMark() const { return m_showPlaylistMark; }
    // A request, not the result: the mark also needs a playlist id that is not blank.
    void setShowPlaylistMark(bool v) { set(m_showPlaylistMark, v); }

    [[nodiscard]] QString address() const { return m_address; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] bool showsRating() const;
    [[nodiscard]] bool showsPlaylistMark() const;

    // The address for these inputs with the lookups' current answers.
    [[nodiscard]] static QString resolve(PosterLookups& lookups, const QString& posterUrl, const QString& fallbackId,
                                         bool isSeries, const QString& shareTitle, bool adult, const QString& title);

Q_SIGNALS:
    // Shared by all inputs, so one change re-evaluates bindings on every input and on the derived
    // title and badges.
    void inputsChanged();
    void addressChanged();

private:
    template <typename T>
    void set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        // Emitted before the address is resolved, so a handler that reads the address here still
        // sees the previous one; addressChanged follows if it differs.
        Q_EMIT inputsChanged();
        reresolve();
    }
    void reresolve();
    void listenTo(PosterLookups& lookups);

    QString m_title;
    QString m_shownTitle;
    QString m_posterUrl;
    QString m_fallbackId;
    QString m_playlistId;
    QString m_shareTitle;
    QString m_rating;
    bool m_isSeries{false};
    bool m_adult{false};
    bool m_showPlaylistMark{false};
    // Written only by reresolve, which compares against it to avoid signalling an unchanged
    // address.
    QString m_address;
    // Becomes null by itself when the lookups are destroyed, so no dead object is ever
    // disconnected.
    QPointer<PosterLookups> m_listening;
};

} // namespace tarvo::ui
