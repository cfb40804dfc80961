// The presence report: what this device does, sent to the service, and what its answer asks.

#include "data/repositories/TarvonetRepository.h"

#include "core/DesktopExit.h"
#include "core/DeviceFacts.h"
#include "core/utils/Log.h"
#include "data/api/TarvonetReaders.h"

using namespace Qt::StringLiterals;

namespace tarvo::tarvonet {

QCoro::Task<bool> TarvonetRepository::heartbeat(HeartbeatInputs in) {
    const auto keep = weak_from_this().lock();
    try {
        QCoro::Task<LinkInfo> identifying = ensureRegistered();
        const LinkInfo link = co_await std::move(identifying);
        if (!link.registered()) co_return false;

        HeartbeatReport report;
        report.appBuild = m_env.appBuild();
        report.watching = in.watching;
        report.recording = in.recording;
        report.playlist = in.playlist;
        report.lineKey = in.lineKey;
        report.lineScope = in.lineScope;
        report.recordingLineKey = in.recordingLineKey;
        report.recordingLineKeys = in.recordingLineKeys;
        report.playlistExpires = in.playlistExpires;
        report.screen = in.screen;
        report.connection = connectionKind().value_or(QString());
        report.downKbps = in.downKbps;
        report.rttMs = in.rttMs;
        report.playlistHealth = in.playlistHealth;
        report.probeError = in.probeError;
        report.lastDeliveryError = m_env.deliveryFailure().value_or(QString());
        // The stall figures come from the Android engine only; the desktop has none to send.
        report.make = DeviceTier::make();
        report.model = DeviceTier::model();
        report.ramMb = DeviceTier::ramMb();
        const qint64 freeBytes = m_env.internalFreeBytes();
        if (freeBytes >= 0) report.freeMb = freeBytes / 1'048'576;

        QCoro::Task<HeartbeatAnswer> sending = m_api->heartbeat(link, std::move(report));
        const HeartbeatAnswer answer = co_await std::move(sending);
        if (!answer.trusted) {
            // Instructions that did not come over TLS from the service's own address could have
            // been written by anyone on the way.
            if (!answer.answer.isEmpty())
                log::line(u"HEARTBEAT", {{u"answer", u"ignored"_s}, {u"why", u"not from the service over TLS"_s}});
            co_return false;
        }
        QCoro::Task<> applying = applyHeartbeatAnswer(answer.answer);
        co_await std::move(applying);
        co_return exactlyTrue(answer.answer.value(u"run_speedtest"));
    } catch (...) {
        log::caught(u"TarvonetRepository.heartbeat");
        co_return false;
    }
}

QCoro::Task<> TarvonetRepository::applyHeartbeatAnswer(QJsonObject answer) {
    if (answer.contains(u"beta")) {
        QCoro::Task<> setting = BetaFlag::set(exactlyTrue(answer.value(u"beta")));
        co_await std::move(setting);
    }
    if (answer.contains(u"device_name")) {
        const QJsonValue name = answer.value(u"device_name");
        // A blank name leaves the stored one as it was (the setter ignores blanks).
        QCoro::Task<> naming = MyDeviceName::set(name.isNull() ? std::nullopt : std::optional<QString>(textOf(name)));
        co_await std::move(naming);
    }
    if (exactlyTrue(answer.value(u"close_app"))) RemoteClose::request();
}

} // namespace tarvo::tarvonet
