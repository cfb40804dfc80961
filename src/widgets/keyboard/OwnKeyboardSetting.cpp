#include "OwnKeyboardSetting.h"

#include "core/DeviceFacts.h"
#include "core/Preferences.h"

namespace tarvo::ui {

OwnKeyboardSetting::OwnKeyboardSetting(QObject* parent) : QObject(parent) {
    connect(&Preferences::instance(), &Preferences::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(kKey)) Q_EMIT changed();
    });
}

bool OwnKeyboardSetting::tvDevice() { return DeviceTier::isTv(); }

bool OwnKeyboardSetting::current() {
    const auto v = Preferences::instance().value(QString::fromLatin1(kKey));
    if (v && v->isBool()) return v->toBool();
    return tvDevice();
}

void OwnKeyboardSetting::set(bool on) {
    // Written even when it equals the device default, so the choice no longer follows the device.
    Preferences::instance().setValue(QString::fromLatin1(kKey), on);
}

} // namespace tarvo::ui
