/*
 * Asks whether to take over a line and hands the reply to an awaiting caller. askTakeOverLine
 * builds the state object, pushes a dialog page that receives it and sleeps until that page leaves
 * the window. answer records the choice and emits finished; it does not close the page itself.
 */
#include "widgets/line/TakeOverDialogState.h"

#include "core/theme/TarvoPalette.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"
#include "widgets/playlists/PlaylistLooks.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

TakeOverDialogState::TakeOverDialogState(state::TakeOverQuestion question, QObject* parent)
    : QObject(parent), m_question(std::move(question)) {}

QColor TakeOverDialogState::colour() const {
    if (m_question.holder.colourIndex < 0) return theme::TarvoColors::accent();
    return playlistColour(m_question.holder.colourIndex);
}

QString TakeOverDialogState::icon() const {
    if (m_question.holder.colourIndex < 0) return {};
    return playlistIconName(m_question.holder.icon);
}

void TakeOverDialogState::answer(bool takeOver) {
    if (m_done) return;
    m_done = true;
    // Stored before the signal goes out, because the slot in askTakeOverLine reads takeOver()
    // while finished is being emitted.
    m_takeOver = takeOver;
    Q_EMIT finished();
}

QCoro::Task<bool> askTakeOverLine(state::TakeOverQuestion question) {
    if (!rootPageEngine()) co_return false;
    auto* dialog = new TakeOverDialogState(std::move(question));
    // The answer lives outside the dialog, which belongs to the page and may already be deleted
    // when the wait ends. It stays false if the page goes without an answer.
    auto taken = std::make_shared<bool>(false);
    QObject::connect(dialog, &TakeOverDialogState::finished, dialog, [dialog, taken] { *taken = dialog->takeOver(); });
    QPointer<QQuickItem> page = pushRootPage({u"TarvoTV"_s,
                                              u"TakeOverDialog"_s,
                                              u"qrc:/line/TakeOverDialog.qml"_s,
                                              {{u"question"_s, QVariant::fromValue(static_cast<QObject*>(dialog))}},
                                              true},
                                             u"LINE"_s);
    if (!page) {
        dialog->deleteLater();
        co_return false;
    }
    dialog->setParent(page);
    auto waiting = pageGone(page, RootNavigator::root());
    co_await std::move(waiting);
    co_return *taken;
}

} // namespace tarvo::ui
