#include "support/QtPrinters.h"
#include "widgets/keyboard/TvKeyboardModel.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

using tarvo::ui::TvKeyboardModel;

namespace {

// Finds a character key in the current layout.
std::pair<int, int> cellOf(const TvKeyboardModel& m, const QString& text) {
    for (const auto& row : m.layout())
        for (int c = 0; c < row.keys.size(); ++c)
            if (row.keys[c].text == text) return {row.id, c};
    ADD_FAILURE() << "no key " << text.toStdString();
    return {-1, -1};
}

QString focusedText(const TvKeyboardModel& m) {
    for (const auto& row : m.layout())
        if (row.id == m.focusRowId() && m.focusColumn() < row.keys.size()) {
            const auto& k = row.keys[m.focusColumn()];
            return k.text.isEmpty() ? k.icon : k.text;
        }
    return QStringLiteral("<none>");
}

void focusOn(TvKeyboardModel& m, const QString& text) {
    const auto [r, c] = cellOf(m, text);
    m.setFocusCell(r, c);
}

} // namespace

TEST(TvKeyboardModel, StartsOnQAndWrapsByKeyIndex) {
    TvKeyboardModel m;
    EXPECT_EQ(focusedText(m), "q");

    struct Move {
        const char* from;
        int dCol, dRow;
        const char* to;
    };
    const Move moves[] = {
        {"p", 1, 0, "q"},      // Right from the last key of row 1
        {"q", -1, 0, "p"},     // Left from the first
        {"0", 0, 1, "p"},      // Down from the last key of row 0
        {"1", 0, -1, "?123"},  // Up from the top row goes to the function row
        {"Done", 0, 1, "6"},   // ...and Down from it to the top, same column
        {"Space", 0, -1, "x"}, // columns count by key: Space is the third key, x the third of row 3
        {"-", 0, 1, "Done"},   // clamped to the shorter function row
    };
    for (const auto& mv : moves) {
        focusOn(m, QString::fromLatin1(mv.from));
        EXPECT_TRUE(m.moveFocus(mv.dCol, mv.dRow));
        EXPECT_EQ(focusedText(m), QString::fromLatin1(mv.to)) << mv.from;
    }
    m.setFocusCell(42, 0);
    EXPECT_FALSE(m.moveFocus(1, 0));
}

TEST(TvKeyboardModel, LayerSwitchKeepsOrRepairsTheFocusedCell) {
    TvKeyboardModel m;
    // A mouse click on "?123" while "-" (10th key of row 3) is focused: symbols row 3 has 8 keys.
    focusOn(m, "-");
    const auto layerKey = cellOf(m, "?123");
    m.press(layerKey.first, layerKey.second, /*byFocus=*/false);
    EXPECT_TRUE(m.symbols());
    EXPECT_EQ(focusedText(m), "|");

    // Pressing the layer key by remote keeps focus on it: it exists in both layers.
    const auto abc = cellOf(m, "ABC");
    m.press(abc.first, abc.second, true);
    EXPECT_FALSE(m.symbols());
    EXPECT_EQ(focusedText(m), "?123");

    // From row 4 of the symbols, letters have no row 4: row 0, same column.
    m.press(abc.first, abc.second, true);
    focusOn(m, "}"); // row 4, column 5
    m.press(cellOf(m, "ABC").first, cellOf(m, "ABC").second, false);
    EXPECT_EQ(m.focusRowId(), 0);
    EXPECT_EQ(focusedText(m), "6");
}

TEST(TvKeyboardModel, EditingHonoursMaxLengthAndReportsEveryChange) {
    TvKeyboardModel m;
    QSignalSpy edited(&m, &TvKeyboardModel::edited);
    m.setMaxLength(4);
    m.type("a");
    m.type("b");
    m.type("c");
    m.pasteText("defg");
    EXPECT_EQ(m.text(), "abcd");
    m.type("x");
    EXPECT_EQ(m.text(), "abcd");
    m.backspace();
    EXPECT_EQ(m.text(), "abc");
    m.clear();
    EXPECT_EQ(m.text(), "");
    const int before = edited.count();
    m.backspace();
    m.clear();
    m.pasteText("");
    EXPECT_EQ(edited.count(), before); // nothing on an empty text or an empty clipboard
    EXPECT_EQ(edited.count(), 6);
    EXPECT_EQ(edited.last().at(0).toString(), "");

    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    const auto paste = cellOf(m, "Paste");
    m.press(paste.first, paste.second);
    EXPECT_EQ(m.text(), "clip");
}

TEST(TvKeyboardModel, CapsLockStaysOnAndStartUppercaseTypesCapitals) {
    TvKeyboardModel m;
    m.setStartUppercase(true);
    auto q = cellOf(m, "q");
    m.press(q.first, q.second);
    m.press(q.first, q.second);
    EXPECT_EQ(m.text(), "QQ");
    EXPECT_EQ(m.keyText(q.first, q.second), "Q");
    ASSERT_EQ(m.layout()[3].keys[0].icon, "caps");
    EXPECT_EQ(m.layout()[3].keys[0].variant, TvKeyboardModel::Variant::ToggleActive);
    m.press(3, 0); // caps off
    m.press(q.first, q.second);
    EXPECT_EQ(m.text(), "QQq");
    // Digits and punctuation are not affected.
    EXPECT_EQ(m.keyText(0, 0), "1");
}

TEST(TvKeyboardModel, PhysicalKeysTypeAndEnterClosesOnlyAfterTyping) {
    TvKeyboardModel m;
    QSignalSpy done(&m, &TvKeyboardModel::done);
    // Before any physical typing Enter is left to the focused on-screen key.
    EXPECT_FALSE(m.handleKey(Qt::Key_Return, "\r"));
    EXPECT_EQ(done.count(), 0);

    EXPECT_TRUE(m.handleKey(Qt::Key_Tab, "\t")); // swallowed, not typed
    EXPECT_TRUE(m.handleKey(Qt::Key_Space, " "));
    EXPECT_TRUE(m.handleKey(Qt::Key_A, "a"));
    EXPECT_EQ(m.text(), " a");
    EXPECT_TRUE(m.typedOnDevice());
    EXPECT_TRUE(m.handleKey(Qt::Key_Return, "\r"));
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(m.handleKey(Qt::Key_Escape, ""));
    EXPECT_EQ(done.count(), 2);
    EXPECT_FALSE(m.handleKey(Qt::Key_F5, ""));
}

TEST(TvKeyboardModel, NumericPadIgnoresLettersAndPreviewsObscuredText) {
    TvKeyboardModel m;
    m.setNumeric(true);
    EXPECT_EQ(focusedText(m), "1");
    EXPECT_EQ(m.layout().size(), 4);
    m.handleKey(Qt::Key_A, "a");
    m.handleKey(Qt::Key_7, "7");
    EXPECT_EQ(m.text(), "7");
    EXPECT_EQ(m.previewIcon(), "pin");

    TvKeyboardModel pin;
    pin.setObscure(true);
    pin.setHint("PIN");
    EXPECT_EQ(pin.previewText(), "PIN");
    EXPECT_TRUE(pin.previewIsHint());
    pin.type("1234");
    EXPECT_EQ(pin.previewText(), QString(4, QChar(0x2022)));
    EXPECT_EQ(pin.previewIcon(), "lock");
}

TEST(TvKeyboardModel, DeviceKeyboardKeyAsksForTheSettingAndCloses) {
    TvKeyboardModel m;
    QSignalSpy device(&m, &TvKeyboardModel::deviceKeyboardRequested);
    QSignalSpy done(&m, &TvKeyboardModel::done);
    const auto k = cellOf(m, "Device keyboard");
    m.press(k.first, k.second);
    EXPECT_EQ(device.count(), 1);
    EXPECT_EQ(done.count(), 1);
}

TEST(TvKeyboardModel, TheViewsRowsChangeInPlaceOnCapsLockAndLayerSwitch) {
    TvKeyboardModel m;
    auto rowIds = [&] {
        QList<int> ids;
        for (const auto& r : m.rows().rows()) ids << r.rowId;
        return ids;
    };
    EXPECT_EQ(rowIds(), (QList<int>{0, 1, 2, 3, TvKeyboardModel::kFunctionRow}));
    const auto* letters = m.keysOf(1);
    ASSERT_TRUE(letters);
    ASSERT_EQ(letters->count(), 10);
    QSignalSpy reshaped(letters, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(letters, &QAbstractItemModel::modelReset);
    QSignalSpy changed(letters, &QAbstractItemModel::dataChanged);

    m.press(3, 0); // caps on: the same keys, in capitals
    EXPECT_EQ(letters->at(0).text, "Q");
    EXPECT_EQ(m.keysOf(3)->at(0).variant, "toggleActive");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{letters->roleOf("text")});

    // Symbols: row 1 keeps its model and loses two keys; row 4 joins before the function row.
    const auto layer = cellOf(m, "?123");
    m.press(layer.first, layer.second);
    EXPECT_EQ(m.keysOf(1), letters);
    EXPECT_EQ(letters->count(), 8);
    EXPECT_EQ(letters->at(0).text, ".");
    EXPECT_EQ(reshaped.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(rowIds(), (QList<int>{0, 1, 2, 3, 4, TvKeyboardModel::kFunctionRow}));
}
