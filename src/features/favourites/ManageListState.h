#pragma once

#include "core/utils/QueuedOnce.h"
// The list editor of the favourites of one kind, or of one group's members: numbered rows of what
// the viewer can see, each moved one shown place up or down (hidden entries keep their places in
// the stored order), added to groups or removed; every read, save and removal runs on one chain.
// A change of what is seen (an entry added or removed elsewhere) reads the list again and keeps
// the order on screen.

#include "features/favourites/ListEditorState.h"

#include <QCoroTask>

#include <optional>

namespace tarvo::features::favourites {

class ManageListState : public tarvo::features::favourites::ListEditorState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the favourites pages")

public:
    ManageListState(state::Container* container, QString kind, std::optional<QString> groupId,
                    std::optional<QString> groupName, QObject* parent = nullptr);

    [[nodiscard]] QString title() const override;

    Q_INVOKABLE void addToGroups(int shown);
    Q_INVOKABLE void remove(int shown);
    // Where focus goes when nothing asked for a place: the page decides whether it is needed.
    Q_INVOKABLE void placeFocus();

Q_SIGNALS:
    // No request is pending: the page reseats when nothing holds the focus.
    void reseatWanted();
    // A removal or the add-to-group sheet has ended (tests wait on it).
    void actionDone();

protected:
    [[nodiscard]] bool movesAmongShown() const override { return true; }
    [[nodiscard]] state::SeenListKey seenKey() const override;
    void seenKeysChanged() override;
    void firstReady() override;

private:
    struct FocusAsk {
        QString button;
        int index{0};
    };
    void reload();
    static QCoro::Task<> reloadStep(std::shared_ptr<ListEditSession> session, QPointer<ManageListState> self);
    static QCoro::Task<> removeStep(std::shared_ptr<ListEditSession> session, EditRow row,
                                    QPointer<state::Container> container);
    QCoro::Task<> runRemove(int shown);
    QCoro::Task<> runAddToGroups(int shown);

    std::optional<QString> m_groupName;
    std::optional<FocusAsk> m_focusAsk;
    QueuedOnce m_reloadLater{this, [this] { reload(); }};
};

} // namespace tarvo::features::favourites
