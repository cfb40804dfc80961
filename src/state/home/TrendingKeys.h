#pragma once

// Matching the maker's trending list (plain names, usually with a year) to the playlist's own
// titles: both sides are reduced to a key "name|year" of lower-case letters and digits.

#include <QString>

#include <optional>

namespace tarvo::state {

// "oppenheimer|2023" for "Oppenheimer (2023)" and for "|EN| Oppenheimer 2023 4K". A title
// without a year, or whose name is the year alone, has none. Provider tags in front ("|EN|",
// "EN - ", "FR: ") are dropped; a word before a colon that is part of the name ("Dune: Part
// Two") is kept, so a sequel never shares its first film's key.
[[nodiscard]] std::optional<QString> trendingCanonKey(const QString& title);

// Whether a catalogue name stands for the key: the same key, or the same letters and digits of
// the name with the years agreeing when both are known (`year` may be "").
[[nodiscard]] bool trendingTitleMatches(const QString& name, const QString& key, const QString& year);

// The host of a server address: "http://Panel.Example:8080/c/" gives "panel.example"; a login
// in the address ("http://user:pass@panel.example") is never part of it.
[[nodiscard]] QString tvHost(const QString& address);

} // namespace tarvo::state
