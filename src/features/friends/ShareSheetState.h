#pragma once

// The share-with-friends sheet: what is being shared, the friends to pick with their check
// marks, a note and the send button. A send completes the artwork of a film or series first
// (from its details), then asks the service and closes the sheet; the caller's page says how
// many friends were reached.

#include "features/friends/FriendsKit.h"
#include "state/cells/Cell.h"
#include "state/shares/ShareSheet.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tarvo::features::friends {

// The content with a logo found in its details: a film's poster (else backdrop), a series' cover
// (else backdrop). Channels, content with a logo or without a reference id, and failures keep
// the content as it is.
QCoro::Task<state::ShareableContent> withShareArtwork(QPointer<state::Container> container,
                                                      state::ShareableContent content);

// "tv", "video_library" or "movie" for a kind.
[[nodiscard]] QString shareKindIcon(const QString& kind);

class ShareSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends presenter")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString logo READ logo CONSTANT)
    Q_PROPERTY(QString kindIcon READ kindIcon CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool noFriends READ noFriends NOTIFY changed)
    // The friends (FriendRow, kind "friend"), `selected` for the picked ones.
    Q_PROPERTY(QAbstractListModel* friends READ friends CONSTANT)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(int noteMaxLength READ noteMaxLength CONSTANT)

public:
    static constexpr int kNoteMaxLength = 200;

    ShareSheetState(state::Container* container, state::ShareableContent content, state::ShareSay say,
                    FriendsPages pages, QObject* parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString logo() const { return m_content.logoUrl.value_or(QString()); }
    [[nodiscard]] QString kindIcon() const { return shareKindIcon(m_content.kind); }
    [[nodiscard]] bool loading() const;
    [[nodiscard]] bool noFriends() const;
    [[nodiscard]] QAbstractListModel* friends() { return &m_rows; }
    [[nodiscard]] const state::RowListModel<FriendRow>& friendRows() const { return m_rows; }
    [[nodiscard]] int selectedCount() const { return static_cast<int>(m_selected.size()); }
    [[nodiscard]] QStringList selectedCodes() const { return m_selected; }
    [[nodiscard]] QString sendLabel() const;
    [[nodiscard]] bool sending() const { return m_sending; }
    [[nodiscard]] int noteMaxLength() const { return kNoteMaxLength; }

    Q_INVOKABLE void toggle(int index);
    Q_INVOKABLE void send(const QString& note);
    // Closes the sheet, then opens the friends page.
    Q_INVOKABLE void addFriends();
    // The view tells when the sheet has gone (closed by Back, a tap outside or a send).
    Q_INVOKABLE void closed() { m_closed = true; }

    // Completes once the send has ended (for tests and the presenter).
    QCoro::Task<> sendTask(QString note);

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    void rebuild();

    QPointer<state::Container> m_container;
    state::ShareableContent m_content;
    state::ShareSay m_say;
    FriendsPages m_pages;
    state::RowListModel<FriendRow> m_rows;
    QStringList m_selected;
    bool m_sending{false};
    bool m_closed{false};
};

} // namespace tarvo::features::friends
