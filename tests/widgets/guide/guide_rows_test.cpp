// The guide overlay's channel model over a host's list: the programme on now is read only for the
// rows near the focus (the focused one as such), a move of the focus re-reads only the rows whose
// reading changed, and the list itself is taken without a copy or a row rebuilt.
#include "widgets/guide/GuideRows.h"

#include "core/utils/Clock.h"

#include <QGlyphRun>
#include <QSignalSpy>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace tarvo;
using ui::GuideChannelRows;
using namespace Qt::StringLiterals;

namespace {

QList<playback::Playable> channels(int count) {
    QList<playback::Playable> out;
    for (int i = 0; i < count; ++i) {
        out << playback::Playable({.url = QStringLiteral("http://panel.example/live/%1.ts").arg(i),
                                   .title = QStringLiteral("Channel %1").arg(i),
                                   .kind = playback::PlayKind::Live,
                                   .contentId = QString::number(i)});
    }
    return out;
}

struct Rig {
    QStringList reads; // "id" or "id*" for the focused row, in order
    GuideChannelRows model{
        {.schedule = [this](const playback::Playable& p, bool focused) -> std::optional<QList<EpgProgramme>> {
             reads << *p.contentId() + (focused ? QStringLiteral("*") : QString());
             const QDateTime now = Clock::instance().nowUtc();
             return QList<EpgProgramme>{EpgProgramme(QStringLiteral("On %1").arg(*p.contentId()), std::nullopt,
                                                     now.addSecs(-600), now.addSecs(600))};
         },
         .recording = [](const playback::Playable& p) { return p.contentId() == u"7"; }},
        {2, 3}};

    QString nowTitle(int row) { return model.data(model.index(row), model.roleOf("nowTitle")).toString(); }
    // The rows of every dataChanged since the spy started, and whether each named the now-on roles only.
    // The rows re-read; `nowRolesOnly` stays true when they re-read only nowTitle and progress,
    // and the rows in `highlightMoved` the highlight as well.
    std::set<int> rowsOf(const QSignalSpy& spy, bool* nowRolesOnly = nullptr,
                         const std::set<int>& highlightMoved = {}) const {
        // Whether the row's texts need shaping follows what is on now.
        const QList<int> now{model.roleOf("nowTitle"), model.roleOf("progress"), model.roleOf("plainScript")};
        const int highlighted = model.roleOf("highlighted");
        std::set<int> rows;
        for (const auto& args : spy) {
            const auto from = args.at(0).value<QModelIndex>().row();
            const auto to = args.at(1).value<QModelIndex>().row();
            for (int r = from; r <= to; ++r) rows.insert(r);
            QList<int> roles = args.at(2).value<QList<int>>();
            const bool withHighlight = roles.removeAll(highlighted) > 0;
            std::sort(roles.begin(), roles.end());
            QList<int> expected = now;
            std::sort(expected.begin(), expected.end());
            const bool moved = from == to && highlightMoved.contains(from);
            if (nowRolesOnly && (roles != expected || (withHighlight && !moved))) *nowRolesOnly = false;
        }
        return rows;
    }
};

} // namespace

TEST(GuideChannelRows, WhatIsOnNowIsReadNearTheFocusOnlyAndTheFocusedRowAsSuch) {
    Rig rig;
    rig.model.setChannels(channels(20));
    rig.model.setFocused(10);
    struct Case {
        int row;
        QString nowTitle;
        QString read; // what the host was asked, "" nothing
    };
    const Case cases[] = {{7, QString(), QString()},
                          {8, QStringLiteral("On 8"), QStringLiteral("8")},
                          {10, QStringLiteral("On 10"), QStringLiteral("10*")},
                          {13, QStringLiteral("On 13"), QStringLiteral("13")},
                          {14, QString(), QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        rig.reads.clear();
        EXPECT_EQ(rig.nowTitle(c.row), c.nowTitle);
        EXPECT_EQ(rig.reads, c.read.isEmpty() ? QStringList{} : QStringList{c.read});
    }
    EXPECT_DOUBLE_EQ(rig.model.data(rig.model.index(10), rig.model.roleOf("progress")).toDouble(), 0.5);
    EXPECT_TRUE(rig.model.data(rig.model.index(7), rig.model.roleOf("recording")).toBool());
    EXPECT_EQ(rig.model.data(rig.model.index(3), rig.model.roleOf("title")).toString(), QStringLiteral("Channel 3"));

    // Laid out without shaping only when the title and what is on now both read right so: an
    // Arabic title, and a programme named with Arabic-Indic digits ("On ١١"), keep it.
    QList<playback::Playable> mixed = channels(20);
    mixed[9] = playback::Playable({.url = u"http://panel.example/live/9.ts"_s,
                                   .title = u"قناة ٩"_s,
                                   .kind = playback::PlayKind::Live,
                                   .contentId = u"9"_s});
    mixed[11] = playback::Playable({.url = u"http://panel.example/live/11.ts"_s,
                                    .title = u"Channel 11"_s,
                                    .kind = playback::PlayKind::Live,
                                    .contentId = u"١١"_s});
    rig.model.setChannels(mixed);
    const auto plain = [&](int row) { return rig.model.data(rig.model.index(row), rig.model.roleOf("plainScript")); };
    EXPECT_FALSE(plain(9).toBool());
    EXPECT_TRUE(plain(10).toBool());
    EXPECT_FALSE(plain(11).toBool());
}

TEST(GuideChannelRows, AMoveOfTheFocusRereadsOnlyTheRowsWhoseReadingChanged) {
    struct Case {
        const char* what;
        int from;
        int to;
        std::set<int> reread;
    };
    const Case cases[] = {
        // The span [f-2, f+3]: one row leaves at the top, one comes at the bottom, and the two
        // focused rows read another way.
        {"one row down", 10, 11, {8, 10, 11, 14}},
        {"one row up", 10, 9, {7, 9, 10, 13}},
        {"a jump", 3, 15, {1, 2, 3, 4, 5, 6, 13, 14, 15, 16, 17, 18}},
        {"clamped at the end, no move", 19, 25, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.model.setChannels(channels(20));
        rig.model.setFocused(c.from);
        QSignalSpy changed(&rig.model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&rig.model, &QAbstractItemModel::modelReset);
        rig.model.setFocused(c.to);
        bool nowRolesOnly = true;
        EXPECT_EQ(rig.rowsOf(changed, &nowRolesOnly, {c.from, std::min(c.to, 19)}), c.reread);
        EXPECT_TRUE(nowRolesOnly) << "only nowTitle and progress are re-read, and the highlight of the focused rows";
        EXPECT_EQ(reset.count(), 0);
        for (int row = 0; row < 20; ++row) {
            EXPECT_EQ(rig.model.data(rig.model.index(row), rig.model.roleOf("highlighted")).toBool(),
                      row == std::min(c.to, 19))
                << row;
        }
    }
}

TEST(GuideChannelRows, TheSameListAgainSendsNothingAndAnotherOneIsShownAsItIs) {
    Rig rig;
    const QList<playback::Playable> list = channels(50'000);
    rig.model.setChannels(list);
    ASSERT_EQ(rig.model.count(), 50'000);
    EXPECT_EQ(rig.model.items().constData(), list.constData()) << "the host's list is held, not copied";
    QSignalSpy changed(&rig.model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&rig.model, &QAbstractItemModel::modelReset);
    rig.model.setChannels(list);
    EXPECT_EQ(changed.count() + reset.count(), 0);
    rig.model.setChannels(channels(3));
    EXPECT_EQ(rig.model.count(), 3);
    EXPECT_EQ(rig.model.data(rig.model.index(2), rig.model.roleOf("contentId")).toString(), QStringLiteral("2"));
}

TEST(GuideChannelRows, OnlyAWebAddressIsGivenAsTheLogoToDraw) {
    struct Case {
        std::optional<QString> image;
        QString logo;
    };
    const Case cases[] = {
        {QStringLiteral("  http://logos.example/a.png "), QStringLiteral("http://logos.example/a.png")},
        {QStringLiteral("HTTPS://LOGOS.EXAMPLE/B.PNG"), QStringLiteral("HTTPS://LOGOS.EXAMPLE/B.PNG")},
        {QStringLiteral("/var/panel/logos/c.png"), QString()},
        {QStringLiteral("file:///etc/passwd"), QString()},
        {QString(), QString()},
        {std::nullopt, QString()},
    };
    Rig rig;
    QList<playback::Playable> list;
    for (const Case& c : cases) {
        list << playback::Playable({.url = QStringLiteral("http://panel.example/live/%1.ts").arg(list.size()),
                                    .title = QStringLiteral("Channel"),
                                    .kind = playback::PlayKind::Live,
                                    .imageUrl = c.image});
    }
    rig.model.setChannels(list);
    for (int i = 0; i < list.size(); ++i) {
        EXPECT_EQ(rig.model.data(rig.model.index(i), rig.model.roleOf("logo")).toString(), cases[i].logo)
            << cases[i].image.value_or(QStringLiteral("(none)")).toStdString();
    }
}

// A day's start times read on one clock agree with a conversion of each on its own, across the
// zone's transitions both ways and when an earlier instant comes after a later one.
TEST(GuideWallClock, ReadsEachStartAsAConversionOfItsOwnWould) {
    for (const char* id : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "UTC"}) {
        const QTimeZone zone(id);
        ASSERT_TRUE(zone.isValid()) << id;
        const ui::GuideWallClock clock(zone);
        // Half-hour steps over the spring and autumn changes of 2026, then one step back.
        std::vector<QDateTime> instants;
        for (const QDate day : {QDate(2026, 3, 8), QDate(2026, 3, 29), QDate(2026, 4, 5), QDate(2026, 11, 1)}) {
            const QDateTime from = QDateTime(day, QTime(0, 0), QTimeZone::utc()).addSecs(-12 * 3600);
            for (int i = 0; i < 96; ++i) instants.push_back(from.addSecs(i * 1800 + 60 * (i % 3)));
        }
        instants.push_back(QDateTime(QDate(2026, 3, 29), QTime(0, 15), QTimeZone::utc()));
        for (const QDateTime& at : instants)
            ASSERT_EQ(clock.timeOf(at), at.toTimeZone(zone).time())
                << id << " " << at.toString(Qt::ISODate).toStdString();
    }
}

// A text is left unshaped only where shaping would draw the same glyphs; joining scripts, placed
// marks and combining marks keep it.
TEST(GuideTextShaping, OnlyTextsWhoseGlyphsStandAloneGoUnshaped) {
    struct Case {
        const char* text;
        bool plain;
    };
    const Case cases[] = {
        {"Late Kick-off: the build-up \xe2\x80\x94 \xe2\x80\x9clive\xe2\x80\x9d\xe2\x80\xa6", true},
        {"Caf\xc3\xa9 \xc3\x85rhus \xc5\x81\xc3\xb3"
         "d\xc5\xba",
         true},                                                                     // Latin-1 and Latin Extended-A
        {"\xd0\x9d\xd0\xbe\xd0\xb2\xd0\xbe\xd1\x81\xd1\x82\xd0\xb8", true},         // Cyrillic
        {"\xce\x95\xce\xb9\xce\xb4\xce\xae\xcf\x83\xce\xb5\xce\xb9\xcf\x82", true}, // Greek
        {"", true},
        {"\xd8\xa7\xd9\x84\xd8\xa3\xd8\xae\xd8\xa8\xd8\xa7\xd8\xb1", false},                 // Arabic joins
        {"\xd7\xa9\xd6\xb8\xd7\x81\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d", false},                 // Hebrew with points
        {"\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5", false}, // Thai
        {"\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87", false}, // Devanagari
        {"Cafe\xcc\x81", false},                                                             // a combining acute
        {"Match \xf0\x9f\x8f\x86", false},   // an emoji (a surrogate pair)
        {"\xe6\x96\xb0\xe9\x97\xbb", false}, // Han: not asked for
    };
    QFont unshaped(QStringLiteral("Inter"));
    unshaped.setPixelSize(14);
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    const auto glyphs = [](const QString& text, const QFont& font) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine().setLineWidth(2000);
        layout.endLayout();
        QList<quint32> out;
        for (const QGlyphRun& run : layout.glyphRuns()) out += run.glyphIndexes();
        return out;
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ui::guideTextNeedsNoShaping(text), c.plain) << c.text;
        if (c.plain) EXPECT_EQ(glyphs(text, unshaped), glyphs(text, QFont(unshaped.family()))) << c.text;
    }
}
