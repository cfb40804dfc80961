#include "OwnKeyboardSetting.h"

#include "core/DeviceFacts.h"
#include "core/Preferences.h"
#include "state/app/UiContext.h"
#include "state/prefs/PrefHolders.h"

namespace tarvo::ui {

namespace {

// The app's holder of the setting, when the app's state container exists.
state::OwnKeyboardNotifier* holder() {
    auto* container = appContainer();
    return container ? &container->read(state::ownKeyboardProvider) : nullptr;
}

} // namespace

OwnKeyboardSetting::OwnKeyboardSetting(QObject* parent) : QObject(parent) {
    // Before the state container exists (and in widget tests without one) the store is the
    // only source, so follow its changes too.
    connect(&Preferences::instance(), &Preferences::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(kKey)) Q_EMIT changed();
    });
    followHolder();
}

void OwnKeyboardSetting::followHolder() const {
    auto* container = appContainer();
    if (!container) return;
    auto* cell = &container->cell(state::ownKeyboardProvider);
    if (m_followed == cell) return;
    m_followed = cell;
    connect(cell, &state::CellBase::changed, this, &OwnKeyboardSetting::changed, Qt::UniqueConnection);
}

bool OwnKeyboardSetting::tvDevice() { return DeviceTier::isTv(); }

bool OwnKeyboardSetting::current() {
    if (auto* h = holder()) return h->state();
    const auto v = Preferences::instance().value(QString::fromLatin1(kKey));
    if (v && v->isBool()) return v->toBool();
    return tvDevice();
}

bool OwnKeyboardSetting::isOn() const {
    followHolder();
    return current();
}

void OwnKeyboardSetting::set(bool on) {
    followHolder();
    // Written even when it equals the device default, so the choice no longer follows the device
    // (the holder writes on every set).
    if (auto* h = holder()) {
        h->set(on);
        return;
    }
    Preferences::instance().setValue(QString::fromLatin1(kKey), on);
}

} // namespace tarvo::ui
