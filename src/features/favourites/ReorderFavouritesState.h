#pragma once

// The reorder page of the live tab's favourites bar: the channel favourites, or one group's
// members, in 72 px rows with a move-up and a move-down button each. A move takes the entry out
// and puts it back one shown place on, so hidden entries between the two shift by one; every move
// marks the order dirty and queues a save that re-reads the stored list before it writes.

#include "features/favourites/ListEditorState.h"

#include <optional>

namespace tarvo::features::favourites {

class ReorderFavouritesState : public tarvo::features::favourites::ListEditorState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the favourites pages")

public:
    // `kind` chooses only what the rows are matched against; without a group the channel
    // favourites are edited.
    ReorderFavouritesState(state::Container* container, QString kind, QString listTitle, std::optional<QString> groupId,
                           QObject* parent = nullptr);

    [[nodiscard]] QString title() const override;

protected:
    [[nodiscard]] bool movesAmongShown() const override { return false; }
    [[nodiscard]] state::SeenListKey seenKey() const override;
    void firstReady() override;

private:
    static QCoro::Task<> loadStep(std::shared_ptr<ListEditSession> session, QPointer<ReorderFavouritesState> self);

    QString m_listTitle;
};

} // namespace tarvo::features::favourites
