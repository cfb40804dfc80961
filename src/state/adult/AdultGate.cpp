#include "state/adult/AdultGate.h"

#include "core/i18n/LocaleController.h"
#include "data/database/PinHash.h"
#include "state/adult/AdultCells.h"

#include <QPointer>

namespace tarvo::state {

QCoro::Task<bool> passAdultGate(Container& container, bool adult) {
    if (!adult) co_return true;
    if (container.read(adultVisibilityProvider) == AdultVisibility::visible) co_return true;
    const auto& current = container.read(currentProfileProvider);
    const auto* profile = current.value();
    if (!profile || !*profile || (*profile)->isKid) co_return false;
    const std::optional<QString> stored = (*profile)->parentalPin;
    const QString profileId = (*profile)->id;
    const AdultPinPrompt prompt = container.read(adultPinPromptProvider);
    if (!prompt) co_return false;
    QPointer<Container> alive(&container);
    auto asking = prompt(i18n::LocaleController::instance().tr(QStringLiteral("enter_pin_adult")));
    const std::optional<QString> pin = co_await std::move(asking);
    if (!pin || !alive) co_return false;
    // The profile may have changed while the prompt was up: the PIN only counts for the one asked.
    const auto* now = alive->read(currentProfileProvider).value();
    if (!now || !*now || (*now)->id != profileId) co_return false;
    if (!PinHash::verify(stored, *pin)) co_return false;
    markAdultUnlocked(*alive);
    co_return true;
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<AdultPinPrompt> adultPinPromptProvider{"adultPinPromptProvider", [](Ref&) { return AdultPinPrompt{}; }};

} // namespace tarvo::state
