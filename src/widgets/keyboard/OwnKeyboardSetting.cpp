#include "OwnKeyboardSetting.h"

#include "core/DeviceFacts.h"
#include "core/Preferences.h"

#include <algorithm>
#include <vector>

namespace tarvo::ui {

namespace {

struct Binding {
    QPointer<QObject> owner;
    OwnKeyboardSource source;
};

Binding& binding() {
    static Binding b;
    return b;
}

// The bound source while its owner lives, else null.
const OwnKeyboardSource* boundSource() {
    const Binding& b = binding();
    return b.owner && b.source.read ? &b.source : nullptr;
}

std::vector<OwnKeyboardSetting*>& liveSettings() {
    static std::vector<OwnKeyboardSetting*> all;
    return all;
}

} // namespace

OwnKeyboardSetting::OwnKeyboardSetting(QObject* parent) : QObject(parent) {
    liveSettings().push_back(this);
    // Unbound, the store is the only source, so follow its changes too.
    connect(&Preferences::instance(), &Preferences::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(kKey)) Q_EMIT changed();
    });
}

OwnKeyboardSetting::~OwnKeyboardSetting() { std::erase(liveSettings(), this); }

void OwnKeyboardSetting::bind(QObject* owner, OwnKeyboardSource source) {
    binding() = {owner, std::move(source)};
    notifyChanged();
}

void OwnKeyboardSetting::notifyChanged() {
    for (OwnKeyboardSetting* s : liveSettings()) Q_EMIT s->changed();
}

bool OwnKeyboardSetting::tvDevice() { return DeviceTier::isTv(); }

bool OwnKeyboardSetting::current() {
    if (const auto* source = boundSource()) return source->read();
    const auto v = Preferences::instance().value(QString::fromLatin1(kKey));
    if (v && v->isBool()) return v->toBool();
    return tvDevice();
}

void OwnKeyboardSetting::set(bool on) {
    // Written even when it equals the device default, so the choice no longer follows the device
    // (the holder writes on every set).
    if (const auto* source = boundSource()) {
        source->write(on);
        return;
    }
    Preferences::instance().setValue(QString::fromLatin1(kKey), on);
}

} // namespace tarvo::ui
