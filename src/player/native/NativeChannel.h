#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

namespace tarvo::player {

// A method channel to native code outside the program, with the events the native side sends
// back. On Android the native player's view has one of these per view ("tarvotv/exoplayer/<id>"
// and ".../events") and the hand-over registry one of its own ("tarvotv/exoplayer/handoff").
// The desktop has no native player: nothing makes a channel there, and tests make fake ones.
class NativeChannel : public QObject {
    Q_OBJECT

public:
    explicit NativeChannel(QObject* parent = nullptr) : QObject(parent) {}
    ~NativeChannel() override = default;

    // The native side's answer (invalid for none); throws when the call failed.
    virtual QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments) = 0;

Q_SIGNALS:
    // One event of the view's event channel (a map with an "event" entry, when well formed).
    void event(const QVariant& event);
};

// The channel of the hand-over registry; none on the desktop (releases then count as failed).
void setNativeHandoffChannel(NativeChannel* channel);
[[nodiscard]] NativeChannel* nativeHandoffChannel();

} // namespace tarvo::player
