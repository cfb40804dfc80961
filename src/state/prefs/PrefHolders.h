#pragma once

// Single-value user settings held by notifier cells over the preferences store.
//
// Each holder starts from its built-in default, then takes the stored value when one of the right
// type is there, and writes every change back. The store answers from memory, so the stored value
// is taken while the holder is created: no reader ever sees a default that is about to be
// replaced. Writes that fail are kept for the run (the store keeps the value in memory).
//
// Also here: the process-wide clock format flag, the memory of items whose audio or video could
// not be decoded (warned about before casting) and the in-memory lockout after wrong PINs.

#include "core/Preferences.h"
#include "state/cells/Cell.h"

#include <QTime>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo::state {

// The store the holders read and write; tests override it with an in-memory store.
extern const Provider<Preferences*> preferencesProvider;

// A boolean setting under one key.
class BoolPrefNotifier : public Notifier {
    Q_OBJECT
public:
    // OnChange writes only when the value differs; Always writes on every set.
    enum class Write { OnChange, Always };

    BoolPrefNotifier(Preferences& prefs, QString key, bool fallback, Write write = Write::OnChange);

    [[nodiscard]] bool state() const { return m_state; }
    [[nodiscard]] const QString& key() const { return m_key; }
    virtual void set(bool on);
    void toggle() { set(!m_state); }

protected:
    void replaceState(bool on);
    Preferences& m_prefs;

private:
    QString m_key;
    Write m_write;
    bool m_state;
};

class OwnKeyboardNotifier : public BoolPrefNotifier {
public:
    explicit OwnKeyboardNotifier(Preferences& prefs);
};

class LiveAutoPreviewNotifier : public BoolPrefNotifier {
public:
    explicit LiveAutoPreviewNotifier(Preferences& prefs);
    // The setting once the stored value is known (it is known from creation on).
    [[nodiscard]] bool resolved() const { return state(); }
};

class ShowChannelLogosNotifier : public BoolPrefNotifier {
public:
    explicit ShowChannelLogosNotifier(Preferences& prefs);
};

class HardwareDecodingNotifier : public BoolPrefNotifier {
public:
    explicit HardwareDecodingNotifier(Preferences& prefs);
};

// ---- clock format ----

// The process-wide 24-hour clock flag (on until loadClockFormat says otherwise).
[[nodiscard]] bool use24HourClock();
void setUse24HourClock(bool on);
// Start-up read of "use_24_hour_clock": on when missing, unchanged when the value is not a boolean.
void loadClockFormat(Preferences& prefs);
// "HH:mm" with the 24-hour clock, else "h:mm AM".
[[nodiscard]] QString formatClockTime(const QTime& time);

class Use24HourClockNotifier : public BoolPrefNotifier {
public:
    explicit Use24HourClockNotifier(Preferences& prefs);
    // Keeps the process-wide flag in step, so clock texts outside the cells follow.
    void set(bool on) override;
};

// ---- interface scale ----

class UiScaleNotifier : public Notifier {
    Q_OBJECT
public:
    static constexpr double kMin = 0.8;
    static constexpr double kMax = 1.2;
    static constexpr double kDefault = 0.9;

    explicit UiScaleNotifier(Preferences& prefs);
    [[nodiscard]] double state() const { return m_state; }
    void set(double scale);

private:
    Preferences& m_prefs;
    double m_state{kDefault};
};

// ---- recording padding ----

struct RecordPadding {
    int after{0};  // minutes
    int before{0}; // minutes
    bool operator==(const RecordPadding&) const = default;
};

class RecordPaddingNotifier : public Notifier {
    Q_OBJECT
public:
    static constexpr int kMaxMinutes = 60;

    explicit RecordPaddingNotifier(Preferences& prefs);
    [[nodiscard]] RecordPadding state() const { return m_state; }
    // An omitted value keeps the current one; both are clamped to 0..60 minutes.
    void set(std::optional<int> before, std::optional<int> after);

private:
    Preferences& m_prefs;
    RecordPadding m_state;
};

// ---- cast memory ----

enum class CastMiss { Video, Audio };

class CastCompatNotifier : public Notifier {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 500;
    using Entries = std::vector<std::pair<QString, CastMiss>>; // insertion order, oldest first

    explicit CastCompatNotifier(Preferences& prefs);
    [[nodiscard]] const Entries& state() const { return m_state; }
    [[nodiscard]] std::optional<CastMiss> missFor(const QString& contentId) const;
    void mark(const QString& contentId, CastMiss miss);

private:
    Preferences& m_prefs;
    Entries m_state;
};

// ---- cells ----

extern const NotifierProvider<UiScaleNotifier> uiScaleProvider;
extern const NotifierProvider<Use24HourClockNotifier> use24HourClockProvider;
extern const NotifierProvider<OwnKeyboardNotifier> ownKeyboardProvider;
extern const NotifierProvider<LiveAutoPreviewNotifier> liveAutoPreviewProvider;
extern const NotifierProvider<RecordPaddingNotifier> recordPaddingProvider;
extern const NotifierProvider<ShowChannelLogosNotifier> showChannelLogosProvider;
extern const NotifierProvider<HardwareDecodingNotifier> hardwareDecodingProvider;
extern const NotifierProvider<BoolPrefNotifier> discoverRowHiddenProvider;
extern const NotifierProvider<BoolPrefNotifier> useFahrenheitProvider;
extern const NotifierProvider<CastCompatNotifier> castCompatProvider;

} // namespace tarvo::state
