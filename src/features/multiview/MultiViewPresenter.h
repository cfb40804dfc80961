#pragma once

// Shows Multi-View as a page of the root navigator for the full-screen player (through
// `state::multiViewSeamProvider`) and completes when the page is gone.

#include "MultiViewState.h"

#include "data/sources/Completion.h"
#include "state/playback/MultiViewSeam.h"

#include <QObject>
#include <QQuickItem>

namespace tarvo::features::multiview {

// Passes a QML dialog's answered(bool) on to a completion.
class CompletionRelay : public QObject {
    Q_OBJECT

public:
    CompletionRelay(std::shared_ptr<Completion<bool>> answer, QObject* parent);

public Q_SLOTS:
    void answered(bool result);

private:
    std::shared_ptr<Completion<bool>> m_answer;
};

class MultiViewPresenter : public QObject, public state::MultiViewSeam {
    Q_OBJECT

public:
    explicit MultiViewPresenter(state::Container& container, MultiViewState::EngineFactory engineFactory = {},
                                QObject* parent = nullptr);

    QCoro::Task<bool> confirmConnections() override;
    QCoro::Task<> show(playback::Playable playable, QList<playback::Playable> zapList) override;

Q_SIGNALS:
    // The page is up (tests drive it through this).
    void shown(tarvo::features::multiview::MultiViewState* view, QQuickItem* page);

private:
    state::Container& m_container;
    MultiViewState::EngineFactory m_engineFactory;
};

} // namespace tarvo::features::multiview
