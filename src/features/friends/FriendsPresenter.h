#pragma once

// Opens the friends pages and dialogs on the root navigator and runs the flows behind the
// sharing seams: the share sheet, the new-shares popup, opening a received or sent share (found
// in the user's own playlists, with a spinner, a chooser when the match is ambiguous and a
// dialog when nothing matches), and the friend-request answers of the notifications inbox.

#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "features/friends/FriendsKit.h"
#include "state/cells/Cell.h"
#include "state/shares/ShareSheet.h"
#include "state/shares/SharedItems.h"
#include "state/vod/VodTabSeams.h"

#include <QObject>
#include <QQuickItem>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

namespace tarvo::features::friends {

class FriendsScreenState;
class NewSharesPopupState;
class ShareQuestionState;
class ShareSheetState;
class SharedByMeState;
class SharedChannelState;
class SharedWithMeState;

// A lookup of a share is given up after this long and counts as finding nothing.
inline constexpr qint64 kShareOpenLimitMs = 20'000;

// The title pages a found share opens, with the sender's name for their banner (empty for a
// sent share). The app gives the detail pages; without them the plain detail seams open.
struct SharedTitlePages {
    std::function<QCoro::Task<>(Movie movie, QString sender)> openMovie;
    std::function<QCoro::Task<>(Series series, QString sender)> openSeries;
};

class FriendsPresenter : public QObject, public state::ShareActions {
    Q_OBJECT

public:
    explicit FriendsPresenter(state::Container& container, QObject* parent = nullptr);
    void setTitlePages(SharedTitlePages pages) { m_titlePages = std::move(pages); }

    // The real questions and pages, for the states this presenter makes.
    [[nodiscard]] FriendsPages pages();

    // Each pushes its page and completes when it closes (at once when it could not be shown).
    QCoro::Task<> showFriends();
    QCoro::Task<> showSharedWithMe();
    QCoro::Task<> showSharedByMe();
    QCoro::Task<> showNewShares(QString kind);
    void showSheet(state::ShareableContent content, state::ShareSay say);

    // Reports the share as opened (without waiting), then finds and opens it.
    QCoro::Task<> openSharedItem(state::SharedItem share);
    // Finds and opens one of the user's own sent shares; nothing is reported.
    QCoro::Task<> openSentShare(state::SentShare share);

    // The questions.
    QCoro::Task<std::optional<FriendNames>> promptNames(QString friendName, QString alias, QString nick);
    QCoro::Task<std::optional<QString>> promptOwnName(QString current);

    // The inbox's request answers: accepting asks the two names first (false when cancelled).
    QCoro::Task<bool> acceptRequest(QString code, QString displayName);
    QCoro::Task<bool> declineRequest(QString code);
    QCoro::Task<bool> revokeRequest(QString code);

    // state::ShareActions
    QCoro::Task<> open(state::SharedItem item) override;
    QCoro::Task<std::optional<state::LocalShareMatch>> resolveLocally(state::SharedItem item) override;
    QCoro::Task<> deleteShare(qint64 id) override;

Q_SIGNALS:
    // A page or dialog is up (tests and screenshots reach its state through these).
    void friendsShown(tarvo::features::friends::FriendsScreenState* state, QQuickItem* page);
    void sharedWithMeShown(tarvo::features::friends::SharedWithMeState* state, QQuickItem* page);
    void sharedByMeShown(tarvo::features::friends::SharedByMeState* state, QQuickItem* page);
    void sheetShown(tarvo::features::friends::ShareSheetState* state, QQuickItem* page);
    void popupShown(tarvo::features::friends::NewSharesPopupState* state, QQuickItem* page);
    void channelShown(tarvo::features::friends::SharedChannelState* state, QQuickItem* page);
    void questionShown(tarvo::features::friends::ShareQuestionState* state, QQuickItem* page);

private:
    QCoro::Task<> openResolved(QVariantMap extra, QString kind, QString referenceId, std::optional<QString> sender,
                               QString title);
    QCoro::Task<std::optional<int>> ask(QString title, QString body, QStringList rows, QString button);
    QCoro::Task<bool> shareIndexLoading();

    state::Container& m_container;
    SharedTitlePages m_titlePages;
};

} // namespace tarvo::features::friends
