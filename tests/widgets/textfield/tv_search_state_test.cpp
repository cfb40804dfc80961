/*
 * Exercises the editing state of the search field without any QML. The tests play the field's
 * part: they report focus, keyboard inset, arrow keys and the closing of the own keyboard, then
 * read the result from editing() and from signal spies. Editing ends by an explicit stop, by 400
 * ms without focus, by a soft keyboard going away, by an arrow that leaves the field or by the own
 * keyboard closing. A fake clock stands in for real waiting, so the time limits are checked to the
 * millisecond.
 */
#include "widgets/textfield/TextController.h"
#include "widgets/textfield/TvSearchState.h"

#include "support/FakeClock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using tarvo::test::ScopedFakeClock;
using tarvo::ui::TextController;
using tarvo::ui::TvSearchState;

namespace {

// The declaration order matters: the clock is in place before the state is built and outlives it,
// the controller outlives the state that is given its address, and the spies come last because
// they connect to the state.
class SearchStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.setController(&ctl);
        s.setForceOwnKeyboard(0); // the device keyboard, edited in place
    }
    // Starts editing with the field focused, as the QML field does once it is shown.
    void startEditing() {
        // Reports focus after starting, so that a later report of false is a real loss of focus. A
        // failed ASSERT leaves only this helper, not the calling test.
        s.startEditing();
        ASSERT_TRUE(s.editing());
        s.fieldFocusChanged(true);
    }
    ScopedFakeClock clock;
    TextController ctl;
    TvSearchState s;
    QSignalSpy submitted{&s, &TvSearchState::submitted};
    QSignalSpy restore{&s, &TvSearchState::restoreFocusRequested};
};

} // namespace

TEST_F(SearchStateTest, SubmitsTheTrimmedQueryAndNeverOnlySpaces) {
    struct Case {
        const char* query;
        const char* expected; // nullptr: nothing submitted
    };
    // Only the ends are trimmed: "\tbbc one\n" loses its tab and line break but keeps the inner
    // space, while three spaces trim to nothing and send no signal.
    const Case cases[] = {{"  news ", "news"}, {"   ", nullptr}, {"", nullptr}, {"\tbbc one\n", "bbc one"}};
    for (const Case& c : cases) {
        submitted.clear();
        ctl.setText(QString::fromUtf8(c.query));
        startEditing();
        s.stopEditing();
        EXPECT_FALSE(s.editing());
        if (c.expected) {
            ASSERT_EQ(submitted.count(), 1) << c.query;
            EXPECT_EQ(submitted.at(0).at(0).toString(), QString::fromUtf8(c.expected));
        } else {
            EXPECT_EQ(submitted.count(), 0) << '"' << c.query << '"';
        }
    }
    // This spy is not cleared between cases, so 4 means one request per case, including the two
    // that submitted nothing.
    EXPECT_EQ(restore.count(), 4);
}

TEST_F(SearchStateTest, BlurEndsEditingAfter400msUnlessFocusReturns) {
    ctl.setText(QStringLiteral("news"));
    startEditing();
    s.fieldFocusChanged(false);
    (*clock).advance(399);
    EXPECT_TRUE(s.editing());
    (*clock).advance(1);
    EXPECT_FALSE(s.editing());
    EXPECT_EQ(submitted.count(), 1);

    // Focus back within the pause: editing goes on, and stays on well after it.
    startEditing();
    s.fieldFocusChanged(false);
    (*clock).advance(250);
    // Focus returns 250 ms into the 400 ms pause. If the pause were still running, the next 1000
    // ms would end editing and raise the submit count to 2.
    s.fieldFocusChanged(true);
    (*clock).advance(1000);
    EXPECT_TRUE(s.editing());
    EXPECT_EQ(submitted.count(), 1);
}

TEST_F(SearchStateTest, AnOpenSoftKeyboardHoldsEditingUntilItCloses) {
    startEditing();
    // An inset above zero marks the soft keyboard as seen; from then on the return to zero ends
    // editing, not the loss of focus.
    s.bottomInsetChanged(300);
    EXPECT_TRUE(s.softKeyboardSeen());
    s.fieldFocusChanged(false);
    (*clock).advance(1000);
    EXPECT_TRUE(s.editing()) << "focus loss with a soft keyboard up does not end editing";
    s.bottomInsetChanged(0);
    EXPECT_FALSE(s.editing());
    EXPECT_FALSE(s.softKeyboardSeen());

    // An inset of zero without a soft keyboard seen first means nothing.
    startEditing();
    s.bottomInsetChanged(0);
    EXPECT_TRUE(s.editing());
}

TEST_F(SearchStateTest, ArrowsLeaveTheFieldAndStartingTwiceDoesNothing) {
    QSignalSpy left(&s, &TvSearchState::leftFieldWith);
    QSignalSpy focusField(&s, &TvSearchState::focusFieldRequested);
    ctl.setText(QStringLiteral("sport"));
    EXPECT_FALSE(s.fieldArrow(Qt::Key_Down)) << "not editing: the key is not taken";
    startEditing();
    // The second start must not ask for the field's focus again, hence the count of 1 below.
    s.startEditing();
    EXPECT_EQ(focusField.count(), 1);
    // Left is not taken, so the key remains for moving the cursor in the text. Down is taken, ends
    // editing and submits.
    EXPECT_FALSE(s.fieldArrow(Qt::Key_Left));
    EXPECT_TRUE(s.fieldArrow(Qt::Key_Down));
    EXPECT_FALSE(s.editing());
    ASSERT_EQ(left.count(), 1);
    EXPECT_TRUE(left.at(0).at(0).toBool());
    EXPECT_EQ(submitted.count(), 1);
}

TEST_F(SearchStateTest, OwnKeyboardEditingSubmitsWhenTheKeyboardCloses) {
    QSignalSpy openKb(&s, &TvSearchState::openOwnKeyboard);
    s.setForceOwnKeyboard(1);
    // Calls the state directly and not the helper, since with the own keyboard no field in the
    // page reports focus here.
    s.startEditing();
    EXPECT_TRUE(s.editing());
    EXPECT_EQ(openKb.count(), 1);
    ctl.setText(QStringLiteral("news "));
    s.keyboardClosed();
    EXPECT_FALSE(s.editing());
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted.at(0).at(0).toString(), "news");
    EXPECT_EQ(restore.count(), 1);
}
