#pragma once

#include <QObject>

class QSocketNotifier;

namespace tarvo::app {

// Turns SIGTERM and SIGINT into a Qt signal on the main thread (self-pipe), so the
// process leaves through the normal shutdown path and exits with status 0.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void onReadable();
    QSocketNotifier* m_notifier{nullptr};
};

} // namespace tarvo::app
