/*
 * Turns the numeric codes a YouTube page reports into enums, and the player's settings into the
 * JSON the page reads. The text forms build on one another: the whole value's text embeds the
 * metadata's text and the enum names. The hashes nest the same way, folding the hashes of the
 * smaller records into that of the whole value. Nothing here keeps changing state, so calls need
 * no order.
 */
#include "YoutubeValues.h"

#include <QHash>

namespace tarvo::youtube {

// The codes are not the enumerators' own numbers (code 1 is playing, which stands at index 3), so
// a cast cannot replace this switch. Code 4 falls through to unknown.
PlayerState playerStateFromCode(int code) {
    switch (code) {
    case -1: return PlayerState::unStarted;
    case 0: return PlayerState::ended;
    case 1: return PlayerState::playing;
    case 2: return PlayerState::paused;
    case 3: return PlayerState::buffering;
    case 5: return PlayerState::cued;
    default: return PlayerState::unknown;
    }
}

// An unlisted code becomes unknown, not none, so it still reads as an error.
YoutubeError youtubeErrorFromCode(int code) {
    switch (code) {
    case 0: return YoutubeError::none;
    case 2: return YoutubeError::invalidParam;
    case 5: return YoutubeError::html5Error;
    case 100: return YoutubeError::videoNotFound;
    case 101: return YoutubeError::notEmbeddable;
    case 105: return YoutubeError::cannotFindVideo;
    case 150: return YoutubeError::sameAsNotEmbeddable;
    case 152: return YoutubeError::sameAsNotEmbeddable2;
    default: return YoutubeError::unknown;
    }
}

// The enumerator's number is the index into the names, so a state added or moved in the enum must
// change here at the same position.
QString toString(PlayerState state) {
    static const char* names[] = {"unknown", "unStarted", "ended", "playing", "paused", "buffering", "cued"};
    return QStringLiteral("PlayerState.") + QLatin1String(names[int(state)]);
}

// Indexed by enumerator as well; here unknown comes last, while for the states it comes first.
QString toString(YoutubeError error) {
    static const char* names[] = {"none",          "invalidParam",    "html5Error",          "videoNotFound",
                                  "notEmbeddable", "cannotFindVideo", "sameAsNotEmbeddable", "sameAsNotEmbeddable2",
                                  "unknown"};
    return QStringLiteral("YoutubeError.") + QLatin1String(names[int(error)]);
}

namespace {
QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

QString FullScreenOption::toString() const {
    return QStringLiteral("FullScreenOption(enabled: %1, locked: %2)").arg(flag(enabled), flag(locked));
}

// One arg() call fills all four places in a single pass, so a title that itself contains "%3"
// stays as it is. The division drops the remainder: 59999 ms prints as 59.
QString YoutubeMetaData::toString() const {
    return QStringLiteral("YoutubeMetaData(videoId: %1, title: %2, author: %3, duration: %4 sec.)")
        .arg(videoId, title, author, QString::number(durationMs / 1000));
}

QString YoutubePlayerValue::toString() const {
    return QStringLiteral("YoutubePlayerValue(metaData: %1, playerState: %2, playbackRate: %3, playbackQuality: %4, "
                          "isFullScreen: %5, error: %6)")
        .arg(metaData.toString(), tarvo::youtube::toString(playerState), QString::number(playbackRate),
             playbackQuality.value_or(QStringLiteral("null")), flag(fullScreenOption.enabled),
             tarvo::youtube::toString(error));
}

// Equal flags give 0 and differing flags give 26, whichever one is set; the seed plays no part.
size_t qHash(const FullScreenOption& option, size_t) {
    return size_t((option.enabled ? 1231 : 1237) ^ (option.locked ? 1231 : 1237));
}

size_t qHash(const YoutubeMetaData& meta, size_t seed) {
    return qHashMulti(seed, meta.videoId, meta.title, meta.author, meta.durationMs);
}

// An absent quality hashes like an empty one although the two compare unequal; that is only a
// collision, since equal values still hash alike.
size_t qHash(const YoutubePlayerValue& value, size_t seed) {
    return qHashMulti(seed, qHash(value.fullScreenOption), int(value.playerState), value.playbackRate,
                      value.playbackQuality.value_or(QString()), int(value.error), qHash(value.metaData));
}

QByteArray YoutubePlayerParams::toJson() const {
    // Written by hand: the page reads the keys in this order and every number as an integer.
    auto i = [](bool on, int yes, int no) { return QByteArray::number(on ? yes : no); };
    // relatedSameChannel is inverted: on writes "rel":0. For shorts() the switches come out as
    // cc_load_policy 0, controls 0, iv_load_policy 3, loop 1 and rel 0.
    return QByteArray("{\"autoplay\":1,\"mute\":0,\"cc_lang_pref\":\"en\",\"cc_load_policy\":") + i(captionsOn, 1, 0) +
           ",\"color\":\"white\",\"controls\":" + i(controlsOn, 1, 0) +
           ",\"disablekb\":1,\"enablejsapi\":1,\"fs\":0,\"hl\":\"en\",\"iv_load_policy\":" + i(annotationsOn, 1, 3) +
           ",\"loop\":" + i(looping, 1, 0) + ",\"playsinline\":1,\"rel\":" + i(relatedSameChannel, 0, 1) + "}";
}

} // namespace tarvo::youtube
