// The rules of the group dialogs: what a Save or a rename answers, that each dialog answers once,
// and where a retired group name goes when the service is or is not wired in.
#include "features/groups/GroupDialogStates.h"

#include "data/repositories/RecordingServiceFakes.h"
#include "state/StateTestUtil.h"
#include "state/app/RepositoryCells.h"
#include "state/groups/GroupDialogSeam.h"
#include "state/live/LiveListSeams.h"
#include "support/Async.h"

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::groups;
using namespace Qt::Literals::StringLiterals;

// The limit applies to the typed text, spaces included, so the order of cutting and trimming
// decides the result.
TEST(GroupDialogRules, SaveAnswersTheTrimmedNameOfAtMostThirtyCharacters) {
    // 26 letters and 4 digits, exactly at the limit. With "456" added it must come back as the
    // same 30 characters.
    const QString thirty = u"abcdefghijklmnopqrstuvwxyz0123"_s;
    struct Case {
        QString typed;
        std::optional<QString> answer;
    };
    // No answer means there is nothing to save, which is how empty and blank input differ from a
    // name. In the last case "a" and 29 spaces fill the 30 places, so "b" is cut and trimming
    // leaves "a".
    const Case cases[] = {
        {u"Sport"_s, u"Sport"_s},
        {u"  Sport  "_s, u"Sport"_s},
        {u""_s, std::nullopt},
        {u"     "_s, std::nullopt},
        {thirty, thirty},
        {thirty + u"456"_s, thirty},
        // Cut first, then trimmed: the 31st character on is gone before the spaces are looked at.
        {u"a"_s + QString(29, u' ') + u"b"_s, u"a"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(groupNameAnswer(c.typed), c.answer);
    }
}

TEST(GroupDialogRules, ARenameNeedsANewNameThatDiffersExactly) {
    struct Case {
        std::optional<QString> given;
        std::optional<QString> stored;
    };
    // The old name is "Sport" in every case. An empty result means that nothing is to be renamed.
    const Case cases[] = {
        {std::nullopt, std::nullopt}, // cancelled
        {u" Sport "_s, std::nullopt}, // the same after trimming
        {u"sport"_s, u"sport"_s},     // a change of case is a rename
        {u"Football"_s, u"Football"_s}, {u"   "_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.value_or(u"(none)"_s).toStdString());
        EXPECT_EQ(renameAnswer(c.given, u"Sport"_s), c.stored);
    }
}

TEST(GroupDialogRules, EachDialogAnswersOnceAndOnlySaveOrDeleteSayYes) {
    GroupNamePromptState prompt(u"rename"_s, u"Sport"_s);
    QSignalSpy finished(&prompt, &GroupNamePromptState::finished);
    EXPECT_EQ(prompt.maxLength(), 30);
    // The first call settles the dialog. The cancel and the second save after it change neither
    // the answer nor the signal count.
    prompt.save(u" Rugby "_s);
    prompt.cancel();
    prompt.save(u"Other"_s);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(prompt.answer(), std::optional<QString>(u"Rugby"_s));

    GroupNamePromptState cancelled(u"new_group"_s, QString(40, u'x'));
    // The 40 characters given are cut to 30, so the field never opens with more text than it
    // accepts.
    EXPECT_EQ(cancelled.initialText().size(), 30);
    cancelled.cancel();
    // A cancel is final too: a save that comes later cannot turn it into a name.
    cancelled.save(u"Late"_s);
    EXPECT_EQ(cancelled.answer(), std::nullopt);

    GroupDeleteConfirmState confirm(u"Sport"_s);
    QSignalSpy done(&confirm, &GroupDeleteConfirmState::finished);
    confirm.answer(false);
    // The late yes is ignored, so a delete that was declined stays declined.
    confirm.answer(true);
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(confirm.confirmed());
}

TEST(GroupDialogRules, ARetiredNameGoesToTheServiceElseToTheSyncQueue) {
    {
        test::StateFixture f;
        test::RecordingSyncRemover service;
        test::RecordingDeletionQueue queue;
        // The cast stores the pointer as the interface type that the provider holds, not as the
        // fake's own type.
        f.container.overrideValue(state::householdSyncRemoverProvider, static_cast<HouseholdSyncRemover*>(&service));
        f.container.overrideValue(state::pendingDeletionsProvider, static_cast<PendingDeletionQueue*>(&queue));
        state::sendGroupRemoval(f.container, u"series"_s, u"Sport"_s);
        // The call to the service may come after sendGroupRemoval has returned, so the test waits
        // for it.
        ASSERT_TRUE(test::waitUntil([&] { return service.calls.size() == 1; }, 5'000));
        EXPECT_EQ(service.calls[0].kind, u"group"_s);
        ASSERT_EQ(service.calls[0].items.size(), 1);
        // A group has no id of its own here; its name is sent as the content id beside the type of
        // content it holds.
        EXPECT_EQ(service.calls[0].items[0].toObject(),
                  (QJsonObject{{u"content_type"_s, u"series"_s}, {u"content_id"_s, u"Sport"_s}}));
        // The removal takes one route: with the service wired in, nothing is queued as well.
        EXPECT_TRUE(queue.entries.empty());
    }
    {
        // A new container with no remover set, which is the case that falls back to the queue.
        test::StateFixture f;
        test::RecordingDeletionQueue queue;
        f.container.overrideValue(state::pendingDeletionsProvider, static_cast<PendingDeletionQueue*>(&queue));
        state::sendGroupRemoval(f.container, u"channel"_s, u"Evening"_s);
        // No wait is needed on this route: the entry is there when the call returns.
        ASSERT_EQ(queue.entries.size(), 1u);
        // The name stands both first and last in the entry, and the fourth field stays empty.
        EXPECT_EQ(queue.entries[0], (test::RecordingDeletionQueue::Entry{u"Evening"_s, u"channel"_s, u"group"_s,
                                                                         QString(), u"Evening"_s}));
    }
}
