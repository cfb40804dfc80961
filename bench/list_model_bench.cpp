// The list model under a channel list of 100,000 rows: the time of one setRows that changes one
// row's name, inserts one row, removes one row or moves one row, against a frame (16 ms). The
// new rows are built before the clock starts, as a cell builds them before the model sees them.

#include "state/lists/RowListModel.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tarvo::state;

namespace {

constexpr int kRows = 100'000;
constexpr double kFrameMs = 16.0;

struct ChannelRow {
    qint64 id{0};
    QString name;
    QString logo;
    QString group;
    int number{0};
    bool favourite{false};
    bool operator==(const ChannelRow&) const = default;
    [[nodiscard]] qint64 key() const { return id; }
    static std::vector<RowRole<ChannelRow>> roles() {
        return {{"channelId", &ChannelRow::id}, {"name", &ChannelRow::name},     {"logo", &ChannelRow::logo},
                {"group", &ChannelRow::group},  {"number", &ChannelRow::number}, {"favourite", &ChannelRow::favourite}};
    }
};

const std::vector<ChannelRow>& baseRows() {
    static const std::vector<ChannelRow> rows = [] {
        std::vector<ChannelRow> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            out.push_back({i + 1, QStringLiteral("Channel %1 HD").arg(i + 1),
                           QStringLiteral("http://127.0.0.1/logos/%1.png").arg(i + 1),
                           QStringLiteral("Group %1").arg(i % 40), i + 1, i % 17 == 0});
        }
        return out;
    }();
    return rows;
}

std::vector<ChannelRow> changedOne() {
    auto rows = baseRows();
    rows[kRows / 2].name = QStringLiteral("Renamed");
    return rows;
}
std::vector<ChannelRow> insertedOne() {
    auto rows = baseRows();
    rows.insert(rows.begin() + kRows / 2, ChannelRow{kRows + 1, QStringLiteral("New"), {}, {}, 0, false});
    return rows;
}
std::vector<ChannelRow> removedOne() {
    auto rows = baseRows();
    rows.erase(rows.begin() + kRows / 2);
    return rows;
}
std::vector<ChannelRow> movedOne() {
    auto rows = baseRows();
    std::rotate(rows.begin() + 10, rows.begin() + 11, rows.begin() + kRows - 10);
    return rows;
}

struct Edit {
    const char* name;
    std::function<std::vector<ChannelRow>()> make;
};
const Edit kEdits[] = {{"one row changed", changedOne},
                       {"one row inserted", insertedOne},
                       {"one row removed", removedOne},
                       {"one row moved", movedOne}};

// One setRows from the base rows to the edited rows; the model starts from the base each time.
void BM_SetRows(benchmark::State& state) {
    const Edit& edit = kEdits[state.range(0)];
    const auto edited = edit.make();
    RowListModel<ChannelRow> model;
    for (auto _ : state) {
        state.PauseTiming();
        model.setRows(baseRows());
        auto next = edited;
        state.ResumeTiming();
        model.setRows(std::move(next));
    }
    state.SetLabel(edit.name);
}
BENCHMARK(BM_SetRows)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The median of `runs` timed setRows calls for one edit, in ms; also checks the rowSignals sent.
double medianMs(const Edit& edit, int runs, int& structuralSignals) {
    const auto edited = edit.make();
    RowListModel<ChannelRow> model;
    int rowSignals = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++rowSignals; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++rowSignals; });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&] { ++rowSignals; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { rowSignals += 1000; });
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        model.setRows(baseRows());
        auto next = edited;
        rowSignals = 0;
        QElapsedTimer t;
        t.start();
        model.setRows(std::move(next));
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    structuralSignals = rowSignals;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    (void)baseRows();
    std::printf("list model: %d rows, one setRows each (median of 21), target well under a frame (%.0f ms):\n", kRows,
                kFrameMs);
    for (const auto& edit : kEdits) {
        int structural = 0;
        const double ms = medianMs(edit, 21, structural);
        std::printf("  %-17s %6.2f ms  (%d row signal%s, %s)\n", edit.name, ms, structural, structural == 1 ? "" : "s",
                    ms < kFrameMs ? "under a frame" : "OVER A FRAME");
    }
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
