#pragma once

// How a detail page offers the other copies of its title: the label of its versions button, the
// button's select (the sheet, then the chosen copy's page in place of this one), and the sheet
// shown as a modal of the root navigator.

#include "OtherVersionsSheetState.h"

#include "data/domain/TitleVersions.h"

#include <QCoroTask>
#include <QObject>
#include <QQuickItem>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::features::versions {

// Shows the versions sheet; the app's presenter puts it on the root navigator, tests script it.
class OtherVersionsSheetUi {
public:
    virtual ~OtherVersionsSheetUi() = default;
    // Completes with the chosen copy, or none when the sheet was dismissed.
    virtual QCoro::Task<std::optional<TitleVersion>> showOtherVersionsSheet(QList<TitleVersion> versions) = 0;
};

// "Other versions (3)".
[[nodiscard]] QString otherVersionsLabel(int count);

// What the versions button does around the sheet.
struct OtherVersionsActionHooks {
    // False once the page that showed the button is gone: the sheet's answer is then dropped.
    std::function<bool()> pageAlive;
    // Opens the chosen copy's detail page in place of the current one.
    std::function<void(const TitleVersion&)> openVersion;
    // Gives the focus back to the button (after the next frame) when the sheet was dismissed.
    std::function<void()> refocus;
};

// The button's select: the sheet over `versions` (never shown for none), then the hooks.
QCoro::Task<> runOtherVersionsAction(std::shared_ptr<OtherVersionsSheetUi> ui, QList<TitleVersion> versions,
                                     OtherVersionsActionHooks hooks);

// The sheet as a modal of the root navigator (OtherVersionsSheet.qml): the page below takes no
// input while it is up; Back, Escape or a tap outside dismiss it.
class OtherVersionsSheetPresenter : public QObject, public OtherVersionsSheetUi {
    Q_OBJECT

public:
    // tvDevice: whether the first row takes the focus when the sheet opens.
    explicit OtherVersionsSheetPresenter(bool tvDevice, QObject* parent = nullptr);

    QCoro::Task<std::optional<TitleVersion>> showOtherVersionsSheet(QList<TitleVersion> versions) override;

Q_SIGNALS:
    // The sheet is up (tests drive it through this).
    void shown(tarvo::features::versions::OtherVersionsSheetState* state, QQuickItem* sheet);

private:
    bool m_tvDevice{false};
};

} // namespace tarvo::features::versions
