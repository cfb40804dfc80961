/*
 * Builds the versions button's label and carries out its select, from opening the sheet to running
 * the hooks. runOtherVersionsAction awaits the sheet through the OtherVersionsSheetUi interface,
 * then opens the pick or gives back the focus. The presenter implements that interface: it pushes
 * a QML dialog bound to an OtherVersionsSheetState, waits until the state finishes or the dialog
 * is destroyed, and reads the pick from the state.
 */
#include "OtherVersionsPresenter.h"

#include "core/i18n/LocaleController.h"
#include "data/sources/Completion.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace tarvo::features::versions {

QString otherVersionsLabel(int count) {
    QString text = i18n::LocaleController::instance().tr(u"other_versions_count"_s);
    const qsizetype at = text.indexOf(u"{n}"_s);
    // The 3 is the length of "{n}"; a translation without that placeholder is returned unchanged.
    if (at >= 0) text.replace(at, 3, QString::number(count));
    return text;
}

QCoro::Task<> runOtherVersionsAction(std::shared_ptr<OtherVersionsSheetUi> ui, QList<TitleVersion> versions,
                                     OtherVersionsActionHooks hooks) {
    if (!ui || versions.isEmpty()) co_return;
    auto showing = ui->showOtherVersionsSheet(std::move(versions));
    const std::optional<TitleVersion> chosen = co_await std::move(showing);
    // Asked after the wait because the page can go while the sheet is up; an unset hook counts as
    // alive.
    if (hooks.pageAlive && !hooks.pageAlive()) co_return;
    if (chosen) {
        if (hooks.openVersion) hooks.openVersion(*chosen);
    } else if (hooks.refocus) {
        hooks.refocus();
    }
}

OtherVersionsSheetPresenter::OtherVersionsSheetPresenter(bool tvDevice, QObject* parent)
    : QObject(parent), m_tvDevice(tvDevice) {}

QCoro::Task<std::optional<TitleVersion>> OtherVersionsSheetPresenter::showOtherVersionsSheet(
    QList<TitleVersion> versions) {
    QPointer<ui::RootNavigator> navigator = ui::RootNavigator::root();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine || versions.isEmpty()) co_return std::nullopt;
    auto state = std::make_unique<OtherVersionsSheetState>(std::move(versions), m_tvDevice);
    // The unique_ptr in this coroutine owns the state, so the QML engine must not collect it.
    QQmlEngine::setObjectOwnership(state.get(), QQmlEngine::CppOwnership);
    auto* component = new QQmlComponent(engine, this);
    // A dialog route keeps its page's own size: the sheet takes the whole route, its panel at the bottom.
    component->setData(
        "import TarvoTV.Versions\nOtherVersionsSheet { width: parent ? parent.width : 0; height: parent ? parent.height : 0 }",
        QUrl(u"qrc:/versions/OtherVersionsSheetRoute.qml"_s));
    QPointer<QQuickItem> sheet = navigator->pushDialog(QVariant::fromValue(component),
                                                       {{u"sheetState"_s, QVariant::fromValue(state.get())}});
    if (!sheet) {
        component->deleteLater();
        co_return std::nullopt;
    }
    // From here the component is deleted together with the sheet, not kept until the presenter
    // goes.
    component->setParent(sheet);
    Q_EMIT shown(state.get(), sheet);
    auto done = std::make_shared<Completion<bool>>();
    connect(state.get(), &OtherVersionsSheetState::finished, sheet, [done] { done->resolve(true); });
    // Popped some other way (the navigator's Back): dismissed.
    connect(sheet, &QObject::destroyed, state.get(), [done] { done->resolve(false); });
    auto waiting = done->wait();
    co_await std::move(waiting);
    // After a Back the sheet may already be gone or no longer on top, and a pop would then remove
    // another page.
    if (sheet && navigator && navigator->currentPage() == sheet) navigator->pop();
    std::optional<TitleVersion> chosen = state->chosen();
    co_return chosen;
}

} // namespace tarvo::features::versions
