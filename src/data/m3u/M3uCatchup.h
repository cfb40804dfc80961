#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tarvo {

// What an M3U entry's "catchup", "catchup-days" and "catchup-source" attributes say about the
// provider's archive of that channel.
struct M3uCatchup {
    enum class Mode : quint8 {
        // "default": the source is the whole address of a past programme.
        Whole,
        // "append": the source is added to the channel's own address.
        Append,
        // "shift" / "timeshift": "utc" and "lutc" query values are added to the channel's address.
        Shift,
    };
    static constexpr int kDefaultDays = 1;
    static constexpr int kMaxDays = 365;

    Mode mode{Mode::Whole};
    // How far back the archive reaches, in days (at least 1).
    int days{kDefaultDays};
    QString source;

    friend bool operator==(const M3uCatchup&, const M3uCatchup&) = default;

    // None when the entry declares no archive this program can address: no or an unknown mode,
    // or a mode that needs a source without one.
    [[nodiscard]] static std::optional<M3uCatchup> from(QStringView mode, QStringView days, QStringView source);

    // Whether a programme of [startS, endS) is in the archive at nowS: it has ended and it began
    // no earlier than `days` before now.
    [[nodiscard]] bool covers(qint64 startS, qint64 endS, qint64 nowS) const;

    // The address of the programme [startS, endS) of a channel at `channelUrl`, with the time
    // placeholders filled in (epoch seconds, UTC): {utc} and ${start} (start), {utcend} and
    // ${end} (end), {lutc}, ${now} and ${timestamp} (now), {duration} and ${duration} (length
    // in seconds), {duration:N} (length divided by N), {offset:N} and ${offset} (seconds from
    // start to now, divided by N), and {Y} {m} {d} {H} {M} {S} (the start's UTC date and time).
    // None when the result is not an http(s) address.
    [[nodiscard]] std::optional<QString> address(const QString& channelUrl, qint64 startS, qint64 endS,
                                                 qint64 nowS) const;
};

} // namespace tarvo
