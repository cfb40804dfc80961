// The presence report of the service client.

#include "data/api/TarvonetApi.h"

#include "data/api/TarvonetReaders.h"

using namespace Qt::StringLiterals;

namespace tarvo::tarvonet {

// Static and free of sending, so the report can be examined without a client. Values that are
// unknown are left out, whereas those added unconditionally are sent even when empty.
Fields TarvonetApi::heartbeatFields(const LinkInfo& link, const HeartbeatReport& r) {
    Fields f = identityFields(link);
    f.addIf(r.appBuild > 0, u"app_build"_s, r.appBuild);
    // Arguments are evaluated before addIf looks at its condition, so dereferencing an empty
    // optional here would be undefined behaviour; value_or avoids that.
    f.addIf(r.watching && !r.watching->isEmpty(), u"watching"_s, r.watching.value_or(QString()));
    f.addIf(!r.recording.isEmpty(), u"recording"_s, r.recording);
    // The service keeps these as they come, so an empty text clears what the last report said.
    f.add(u"playlist"_s, r.playlist).add(u"line_key"_s, r.lineKey).add(u"line_scope"_s, r.lineScope);
    f.add(u"recording_line_key"_s, r.recordingLineKey);
    f.addIf(!r.recordingLineKeys.isEmpty(), u"recording_line_keys"_s, r.recordingLineKeys.join(u','));
    f.addIf(r.playlistExpires > 0, u"playlist_expires"_s, r.playlistExpires);
    f.add(u"screen"_s, r.screen);
    f.addIf(!r.connection.isEmpty(), u"conn"_s, r.connection);
    if (r.downKbps) f.add(u"down_kbps"_s, *r.downKbps);
    if (r.rttMs) f.add(u"rtt_ms"_s, *r.rttMs);
    // A probe error says something only beside a health value, so it is dropped when there is
    // none.
    if (!r.playlistHealth.isEmpty()) {
        f.add(u"playlist_health"_s, r.playlistHealth);
        f.addIf(!r.probeError.isEmpty(), u"probe_error"_s, r.probeError);
    }
    if (!r.lastDeliveryError.isEmpty())
        f.add(u"last_error"_s, r.lastDeliveryError).add(u"last_error_kind"_s, u"delivery"_s);
    // Stall figures belong to playback. The optional's presence decides, so an empty title still
    // lets them through.
    if (r.watching) {
        if (r.stalls) f.add(u"stalls"_s, *r.stalls);
        if (r.stalledMs) f.add(u"stalled_ms"_s, *r.stalledMs);
    }
    f.addIf(!r.make.isEmpty(), u"make"_s, r.make);
    f.addIf(!r.model.isEmpty(), u"model"_s, r.model);
    f.addIf(!r.android.isEmpty(), u"android"_s, r.android);
    f.addIf(r.sdk > 0, u"sdk"_s, r.sdk);
    f.addIf(r.ramMb > 0, u"ram_mb"_s, r.ramMb);
    // Zero is a real reading and is sent; a negative one is left out.
    if (r.freeMb && *r.freeMb >= 0) f.add(u"free_mb"_s, *r.freeMb);
    return f;
}

QCoro::Task<HeartbeatAnswer> TarvonetApi::heartbeat(LinkInfo link, HeartbeatReport report) {
    const QUrl url(addressOf(u"heartbeat"_s));
    Transport::Request request{"POST", url, heartbeatFields(link, report).toJson(), {}};
    // Uses exchange rather than post(), because the sender of the answer is needed beside its body
    // to tell whether it came from the requested origin.
    QCoro::Task<Transport::Answer> sending = m_transport->exchange(std::move(request));
    const Transport::Answer answer = co_await std::move(sending);
    co_return HeartbeatAnswer{asMap(answer.body), answerIsFromOrigin(url, answer.from)};
}

} // namespace tarvo::tarvonet
