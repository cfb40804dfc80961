/*
 * Decides on adult items in coroutines that wait for the installed PIN sheet. passAdultGate
 * settles what it can from the visibility and current-profile cells before it asks. After the wait
 * it reads the profile again and ends in markAdultUnlocked, so later calls pass without a sheet
 * while that unlock lasts. showPinPrompt just asks and leaves the unlock untouched.
 */
#include "state/adult/AdultGate.h"

#include "state/adult/AdultCells.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tarvo::state {

QCoro::Task<bool> showPinPrompt(Container& container, QString profileId, QString titleKey) {
    const PinPrompts prompts = container.read(pinPromptsProvider);
    if (!prompts.verify) co_return false;
    auto asking = prompts.verify(std::move(profileId), std::move(titleKey));
    co_return co_await std::move(asking);
}

QCoro::Task<bool> passAdultGate(Container& container, bool adult) {
    if (!adult) co_return true;
    if (container.read(adultVisibilityProvider) == AdultVisibility::visible) co_return true;
    const auto* profile = container.read(currentProfileProvider).value();
    if (!profile || !*profile || (*profile)->isKid) co_return false;
    // Copied for the comparison after the wait, by when the current profile may be another.
    const QString profileId = (*profile)->id;
    const bool hasPin = (*profile)->parentalPin && !(*profile)->parentalPin->isEmpty();
    const PinPrompts prompts = container.read(pinPromptsProvider);
    // Turns null if the container is destroyed while the sheet is up, so after the wait the
    // container is reached through this pointer and not through the reference.
    QPointer<Container> alive(&container);
    bool passed = false;
    if (hasPin) {
        if (!prompts.verify) co_return false;
        auto asking = prompts.verify(profileId, u"enter_pin_adult"_s);
        passed = co_await std::move(asking);
    } else {
        if (!prompts.create) co_return false;
        auto asking = prompts.create(profileId, u"set_pin_adult"_s);
        passed = co_await std::move(asking);
    }
    if (!passed || !alive) co_return false;
    // The profile may have changed while the sheet was up: the PIN counts for the one asked only.
    const auto* now = alive->read(currentProfileProvider).value();
    if (!now || !*now || (*now)->id != profileId || (*now)->isKid) co_return false;
    markAdultUnlocked(*alive);
    co_return true;
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<PinPrompts> pinPromptsProvider{"pinPromptsProvider", [](Ref&) { return PinPrompts{}; }};

} // namespace tarvo::state
