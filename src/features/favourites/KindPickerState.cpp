/*
 * Asks one question on a page of its own and hands the answer to a waiting coroutine:
 * `askGroupKind` pushes the page, `choose` records the answer and emits `finished`, and the
 * coroutine goes on once the page has gone.
 */
#include "features/favourites/KindPickerState.h"

#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

void KindPickerState::choose(const QString& kind) {
    if (m_done) return;
    m_done = true;
    if (!kind.isEmpty()) m_kind = kind;
    Q_EMIT finished();
}

QCoro::Task<std::optional<QString>> askGroupKind() {
    if (!ui::rootPageEngine()) co_return std::nullopt;
    auto* picker = new KindPickerState();
    // Shared with the slot, because the picker can be destroyed along with its page before the
    // answer is read; leaving the page without `choose` keeps it empty.
    auto answer = std::make_shared<std::optional<QString>>();
    QObject::connect(picker, &KindPickerState::finished, picker, [picker, answer] { *answer = picker->kind(); });
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.Favourites"_s,
                                                  u"KindPickerDialog"_s,
                                                  u"qrc:/favourites/KindPickerRoute.qml"_s,
                                                  {{u"picker"_s, QVariant::fromValue(static_cast<QObject*>(picker))}},
                                                  true},
                                                 u"MANAGE"_s);
    if (!page) {
        picker->deleteLater();
        co_return std::nullopt;
    }
    // From here the page owns the picker; without a page nothing would, hence the `deleteLater`
    // above.
    picker->setParent(page);
    auto waiting = ui::pageGone(page, ui::RootNavigator::root());
    co_await std::move(waiting);
    co_return *answer;
}

} // namespace tarvo::features::favourites
