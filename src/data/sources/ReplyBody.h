#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <QCoroTask>

class QNetworkReply;

namespace tarvo {

// Moving a finished answer of tens of megabytes out of its reply is one long copy: done in one
// go it holds up the event loop for well over a frame, so it is taken in slices with a turn of
// the event loop between them.
inline constexpr qint64 kReplyReadSlice = 1 << 20;

// The whole body of a finished reply. Up to one slice it is read at once, without yielding;
// beyond it slice by slice. Answers what was read when the reply is deleted meanwhile (the
// caller checks whether it still exists). The caller must not deleteLater() the reply before
// this completes.
[[nodiscard]] QCoro::Task<QByteArray> readReplyBody(QNetworkReply* reply, qint64 slice = kReplyReadSlice);

} // namespace tarvo
