#include "features/player/PreRollState.h"

#include "core/i18n/LocaleController.h"
#include "state/playback/ContentActions.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

PreRollState::PreRollState(playback::Playable item, std::function<int()> percent, std::function<bool()> ultraHd,
                           std::optional<int> firstFact, QObject* parent)
    : QObject(parent), m_item(std::move(item)), m_readPercent(std::move(percent)), m_readUltraHd(std::move(ultraHd)) {
    m_pollTimer = Clock::instance().callLater(kPollMs, this, [this] { poll(); });
    m_factIndex = firstFact ? ((*firstFact % kFactCount) + kFactCount) % kFactCount
                            : int(QRandomGenerator::global()->bounded(kFactCount));
    m_factTimer = Clock::instance().callLater(kFactMs, this, [this] { nextFact(); });
    armSlowPrompt(kSlowMs);
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &PreRollState::itemChanged);
}

PreRollState::~PreRollState() { stop(); }

QString PreRollState::heading() const {
    QString key = u"preroll_title"_s;
    if (m_item.catchup()) {
        key = u"preroll_title_catchup"_s;
    } else if (m_item.kind() == playback::PlayKind::Episode) {
        key = u"preroll_title_show"_s;
    }
    return i18n::LocaleController::instance().tr(key);
}

QString PreRollState::title() const { return state::shownTitle(m_item); }

QString PreRollState::statusLine() const {
    if (m_percent >= 99) return i18n::trKey(u"preroll_starting"_s);
    if (m_ultraHd) return i18n::trKey(u"preroll_optimising"_s);
    return i18n::trKey(u"preroll_loading"_s);
}

void PreRollState::setItem(const playback::Playable& item) {
    if (item.url() == m_item.url() && item.title() == m_item.title() && item.subtitle() == m_item.subtitle() &&
        item.imageUrl() == m_item.imageUrl() && item.kind() == m_item.kind() &&
        item.catchup().has_value() == m_item.catchup().has_value()) {
        return;
    }
    m_item = item;
    Q_EMIT itemChanged();
}

void PreRollState::poll() {
    m_pollTimer = Clock::instance().callLater(kPollMs, this, [this] { poll(); });
    const int percent = m_readPercent ? std::clamp(m_readPercent(), 0, 100) : 0;
    const bool ultraHd = m_readUltraHd && m_readUltraHd();
    if (percent == m_percent && ultraHd == m_ultraHd) return;
    // Progress hides the panel and starts its wait again; a falling percent only moves the bar.
    if (percent > m_percent) {
        armSlowPrompt(kSlowMs);
        m_slowVisible = false;
    }
    m_percent = percent;
    m_ultraHd = ultraHd;
    Q_EMIT changed();
}

void PreRollState::nextFact() {
    m_factTimer = Clock::instance().callLater(kFactMs, this, [this] { nextFact(); });
    m_factIndex = (m_factIndex + 1) % kFactCount;
    Q_EMIT changed();
}

void PreRollState::armSlowPrompt(qint64 delayMs) {
    cancel(m_slowTimer);
    if (m_stopped) return;
    m_slowTimer = Clock::instance().callLater(delayMs, this, [this] {
        m_slowTimer = 0;
        if (m_stopped) return;
        m_slowVisible = true;
        Q_EMIT changed();
    });
}

void PreRollState::keepWaiting() {
    if (m_stopped) return;
    m_slowVisible = false;
    Q_EMIT changed();
    armSlowPrompt(kSlowAfterWaitMs);
}

void PreRollState::stop() {
    m_stopped = true;
    cancel(m_pollTimer);
    cancel(m_factTimer);
    cancel(m_slowTimer);
}

void PreRollState::cancel(Clock::TimerId& timer) {
    if (timer != 0) Clock::instance().cancel(std::exchange(timer, 0));
}

QString PreRollState::metaLine(const playback::Playable& item) {
    QStringList parts;
    if (item.catchup()) {
        parts << u"Catch-up"_s;
    } else if (item.kind() == playback::PlayKind::Episode) {
        parts << u"Show"_s;
    } else {
        parts << u"Movie"_s;
    }
    if (!item.subtitle().value_or(QString()).trimmed().isEmpty()) {
        const QString shown = state::shownSubtitle(item).value_or(QString()).trimmed();
        if (!shown.isEmpty()) parts << shown;
    }
    return parts.join(u"  •  "_s);
}

const QStringList& PreRollState::facts() {
    static const QStringList list{
        u"The Jazz Singer, released in 1927, was the first feature film with synchronised spoken dialogue."_s,
        u"Nitrate film stock catches fire so easily that many silent films now survive only as titles on old lists."_s,
        u"Cinema projectors show 24 frames per second, the rate settled on when sound came to film in the late 1920s."_s,
        u"European television long ran at 25 frames per second, in step with the 50 Hz mains supply."_s,
        u"The first Academy Awards ceremony, held in 1929, lasted about fifteen minutes."_s,
        u"Wings, a silent film about fighter pilots of the First World War, won the first Academy Award for best picture."_s,
        u"Technicolor's three-strip camera exposed three black-and-white negatives at once, one for each primary colour."_s,
        u"Widescreen formats spread in the 1950s as studios looked for ways to win audiences back from television."_s,
        u"Toy Story, released in 1995, was the first feature film made entirely with computer animation."_s,
        u"Snow White and the Seven Dwarfs, from 1937, was the first full-length cel-animated feature film."_s,
        u"The clapperboard lets editors line up picture and sound: the clap marks one exact frame on both."_s,
        u"Footsteps, rustling coats and slamming doors in a film are often recorded afterwards by Foley artists."_s,
        u"Foley artists are named after Jack Foley, who developed live sound effects for films at Universal Studios."_s,
        u"Before digital projection, a feature film reached the cinema as several reels packed in heavy metal cans."_s,
        u"A standard 35 mm film frame is four perforations tall, so one foot of film holds sixteen frames."_s,
        u"At 24 frames per second, a ninety-minute film on 35 mm runs to roughly eight thousand feet of celluloid."_s,
        u"The BBC began a regular high-definition television service from Alexandra Palace in London in 1936."_s,
        u"The first television pictures were scanned by spinning mechanical discs before electronic cameras took over."_s,
        u"Colour television broadcasts began in the United States in the 1950s, using the NTSC system."_s,
        u"Closed captions for deaf and hard-of-hearing viewers were first broadcast regularly in the United States in 1980."_s,
        u"Many early television programmes went out live, and most of those broadcasts were never recorded at all."_s,
        u"Stop-motion animators move a model a tiny step for every frame, so one second can take up to 24 poses."_s,
        u"Blue and green screens are used because those colours are rare in skin tones and can be keyed out cleanly."_s,
        u"Film editors once cut the actual film strip by hand and joined the shots with tape or cement."_s,
        u"The word movie is short for moving picture, a phrase used since the earliest days of cinema."_s,
        u"CinemaScope squeezed a wide image onto ordinary 35 mm film with a special lens and unsqueezed it on the screen."_s,
        u"Dolby noise reduction reached cinema soundtracks in the early 1970s and made them far quieter and cleaner."_s,
        u"Video tape changed television in the late 1950s: programmes no longer had to be performed live or filmed."_s,
        u"The Lumière brothers showed films to a paying audience in Paris in December 1895."_s,
        u"Thomas Edison's Kinetoscope let one person at a time watch a short film through a peephole."_s,
        u"Georges Méliès, a stage magician, pioneered film tricks such as stop substitution and multiple exposure."_s,
        u"A Trip to the Moon, made by Georges Méliès in 1902, is one of the earliest science-fiction films."_s,
        u"Subtitles of foreign-language films were once etched or printed directly onto every copy of the film."_s,
        u"High-definition television usually means a picture of 1280 by 720 or 1920 by 1080 pixels."_s,
        u"A 4K Ultra HD picture of 3840 by 2160 pixels holds four times as many pixels as a 1080p picture."_s,
        u"Streaming video arrives in short segments, so a player can change quality as the connection changes."_s,
        u"Film grain comes from tiny light-sensitive crystals of silver halide in the emulsion of the film."_s,
        u"Film trailers got their name because they were first shown after the main feature, trailing behind it."_s,
        u"The Simpsons is the longest-running scripted prime-time series in the history of American television."_s,
        u"Sound on film was first carried as an optical track: a strip of light and shade printed beside the pictures."_s,
    };
    return list;
}

} // namespace tarvo::features::player
