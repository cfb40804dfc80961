// Reading a finished answer's body: at once when small, in slices with event-loop turns between
// them when large, and safely when the reply goes away half way.
#include "data/sources/ReplyBody.h"

#include "ProviderDriver.h"
#include "support/Async.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

using namespace tarvo;
using namespace tarvo::test;

namespace {

class ReplyBodyTest : public ::testing::Test {
protected:
    // A finished reply holding `size` bytes of a repeating pattern.
    QNetworkReply* finishedReply(int size) {
        m_body.resize(size);
        for (int i = 0; i < size; ++i) m_body[i] = char('a' + i % 26);
        FakeResponse response;
        response.body = m_body;
        response.contentType = "application/octet-stream";
        m_server.route("/body", response);
        QNetworkReply* reply = m_http.get(QNetworkRequest(m_server.url(QStringLiteral("/body"))));
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }, 10'000));
        EXPECT_EQ(reply->bytesAvailable(), size);
        return reply;
    }

    FakeHttpServer m_server;
    QNetworkAccessManager m_http;
    std::string m_body;
};

TEST_F(ReplyBodyTest, SmallBodyIsReadAtOnceAndLargeOneInSlicesBetweenOtherEvents) {
    struct Case {
        int size;
        qint64 slice;
        bool yields;
    };
    for (const Case c : {Case{4'096, 4'096, false}, Case{300'000, 65'536, true}, Case{300'000, 1 << 20, false}}) {
        SCOPED_TRACE(c.size);
        QNetworkReply* reply = finishedReply(c.size);
        bool otherEventRan = false;
        QMetaObject::invokeMethod(
            &m_http, [&otherEventRan] { otherEventRan = true; }, Qt::QueuedConnection);
        auto out = start(readReplyBody(reply, c.slice));
        // Without slicing the whole body is there before the event loop turns even once.
        EXPECT_EQ(out->done, !c.yields);
        EXPECT_FALSE(otherEventRan);
        ASSERT_TRUE(waitUntil([&] { return out->done; }));
        // With slicing, the event posted before the read ran before the read ended.
        if (c.yields) {
            EXPECT_TRUE(otherEventRan);
        }
        ASSERT_TRUE(out->value);
        EXPECT_EQ(out->value->toStdString(), m_body);
        delete reply;
        ASSERT_TRUE(waitUntil([&] { return otherEventRan; }));
    }
}

TEST_F(ReplyBodyTest, ReplyDeletedHalfWayEndsTheReadWithWhatArrived) {
    QNetworkReply* reply = finishedReply(300'000);
    auto out = start(readReplyBody(reply, 65'536));
    ASSERT_FALSE(out->done);
    delete reply;
    ASSERT_TRUE(waitUntil([&] { return out->done; }));
    ASSERT_TRUE(out->value);
    EXPECT_EQ(out->value->size(), 65'536);
    EXPECT_EQ(out->value->toStdString(), m_body.substr(0, 65'536));
}

} // namespace
