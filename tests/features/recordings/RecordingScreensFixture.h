/*
 * Gives screen tests a container whose recording providers answer from plain fields that the test
 * fills in. Calls made through the providers land in ScreenRecorder or in the fixture's kept set
 * and call lists, where the test can read them. The answers are coroutines, so a test sets the
 * fields, lets the screen ask, and calls settle before it checks.
 */
#pragma once

// A container whose recorder and recording lists are the test's: a recorder that answers with the
// target, bookings and files the test sets, and counts what it was asked to do.

#include "state/recordings/FinishedRecordings.h"
#include "state/recordings/Recorder.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QCoreApplication>

#include <memory>

namespace tarvo::test {

class ScreenRecorder : public state::Recorder {
public:
    std::optional<state::ScheduleTarget> targetNow;
    QList<state::ScheduledRecording> rows;
    QList<state::ScheduleRequest> booked;
    QStringList cancelled;
    QList<qint64> stopped;
    // Must be set before stopRecordNow, which uses it without a check; the fixture's constructor
    // does so.
    state::Container* container{nullptr};

    QCoro::Task<std::optional<state::ScheduleTarget>> target() override {
        std::optional<state::ScheduleTarget> copy = targetNow;
        co_return copy;
    }
    QCoro::Task<QList<state::ScheduledRecording>> scheduled() override {
        QList<state::ScheduledRecording> copy = rows;
        co_return copy;
    }
    // Accepts every request but leaves rows alone, so a booking shows up in scheduled() only if
    // the test adds it there.
    QCoro::Task<bool> schedule(state::ScheduleRequest request) override {
        booked.append(request);
        co_return true;
    }
    QCoro::Task<> cancel(QString rowId) override {
        cancelled << rowId;
        co_return;
    }
    QCoro::Task<> stopRecordNow(state::ActiveRecording recording) override {
        stopped << recording.rowId;
        // Works on a copy and sets it back, so the container learns of the change. Every entry
        // with this rowId goes; an unknown one leaves the list as it was but is still noted in
        // stopped.
        auto left = container->read(state::activeRecordingsProvider);
        left.removeIf([&](const state::ActiveRecording& r) { return r.rowId == recording.rowId; });
        container->set(state::activeRecordingsProvider, left);
        co_return;
    }
};

struct RecordingScreensFixture {
    ScopedFakeClock clock;
    state::Container container;
    ScreenRecorder recorder;
    QList<state::Recording> files;
    QSet<QString> kept;
    QStringList keepCalls;

    explicit RecordingScreensFixture(qint64 nowMs = 1'760'000'000'000) : clock(nowMs) {
        recorder.container = &container;
        container.overrideValue(state::recorderProvider, static_cast<state::Recorder*>(&recorder));
        // The lambda only starts a static coroutine, which keeps the pointer in its own frame; a
        // coroutine lambda would reach its captures through the lambda object, which would have to
        // outlive it. The overrides hold this fixture's address, so it must stay where it was
        // built.
        container.overrideWith(state::recordingsProvider,
                               [this](std::shared_ptr<state::Ref>) { return listFiles(this); });
        container.overrideWith(state::keptRecordingsProvider,
                               [this](std::shared_ptr<state::Ref>) { return listKept(this); });
        container.overrideValue(state::recordingActionsProvider,
                                state::RecordingActions{[this](QString path, bool on) { return keep(this, path, on); },
                                                        [](QString) { return removed(); }});
    }
    // Lets the cells answer.
    void settle() {
        // Runs a fixed number of passes and does not move the fake clock.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

private:
    // Local copies: `co_return member;` moves from the member under g++ 12.
    static QCoro::Task<QList<state::Recording>> listFiles(RecordingScreensFixture* f) {
        QList<state::Recording> copy = f->files;
        co_return copy;
    }
    static QCoro::Task<QSet<QString>> listKept(RecordingScreensFixture* f) {
        QSet<QString> copy = f->kept;
        co_return copy;
    }
    static QCoro::Task<> keep(RecordingScreensFixture* f, QString path, bool on) {
        // Notes the path with its direction, so keeping "x" gives "x+" and releasing it "x-", even
        // when the set does not change.
        f->keepCalls << path + (on ? QStringLiteral("+") : QStringLiteral("-"));
        if (on) f->kept.insert(path);
        else f->kept.remove(path);
        co_return;
    }
    // Reports success without touching files, so a removed recording stays listed until the test
    // takes it out.
    static QCoro::Task<bool> removed() { co_return true; }
};

} // namespace tarvo::test
