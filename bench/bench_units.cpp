// Speed of zendrio-cli --units: `status` of 16 answering emulators against one unit's
// `status`, and the same 16 with a silent unit among them against the silent unit's own
// `status` (its timeout). tool_cpu_ms is the CPU time the tool and its runs took per
// iteration. The tool and the emulators are the built programs, each in its own
// process on loopback, with the real clock: the times are what an installer waits.
//
//   build-rel/bench/bench_units --benchmark_counters_tabular=true
#include "SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kUnits = 16;

// The emulators, started once for every benchmark: 16 answering ones and a silent one.
struct Emulators {
    std::vector<std::unique_ptr<SimProcess>> answering;
    std::unique_ptr<SimProcess> silent;
    QTemporaryDir dir;
    QString error;

    Emulators() {
        qputenv("ZENDRIO_SIM", ZENDRIO_SIM_PATH);
        for (int i = 0; i < kUnits && error.isEmpty(); ++i) {
            answering.push_back(std::make_unique<SimProcess>());
            if (!answering.back()->start()) error = answering.back()->errorString();
        }
        silent = std::make_unique<SimProcess>(
            QStringList{QStringLiteral("--silent-after"), QStringLiteral("0")});
        if (error.isEmpty() && !silent->start()) error = silent->errorString();
    }

    // A units file of the answering emulators, the silent one last when asked for.
    QString unitsFile(bool withSilent) {
        QJsonArray list;
        const auto add = [&](const QString& name, const SimProcess& sim) {
            list.append(QJsonObject{{QStringLiteral("name"), name},
                                    {QStringLiteral("host"), sim.host()},
                                    {QStringLiteral("port"), int(sim.port())}});
        };
        for (int i = 0; i < kUnits; ++i)
            add(QStringLiteral("U%1").arg(i + 1), *answering[std::size_t(i)]);
        if (withSilent) add(QStringLiteral("SILENT"), *silent);
        const QString path = dir.filePath(withSilent ? QStringLiteral("with-silent.json")
                                                     : QStringLiteral("units.json"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(QJsonObject{{QStringLiteral("units"), list}}).toJson());
        return path;
    }
};

Emulators& emulators() {
    static Emulators e;
    return e;
}

// CPU time of the ended child processes and theirs (the tool's runs for each unit), in ms.
double childrenCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Runs the tool to its end; false when it did not end normally with an expected code.
bool runTool(const QStringList& args, int expectedExit, QString& problem) {
    QProcess p;
    p.start(QStringLiteral(ZENDRIO_CLI_PATH), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        problem = QStringLiteral("zendrio-cli did not end");
        return false;
    }
    if (p.exitCode() != expectedExit) {
        problem = QStringLiteral("zendrio-cli ended with %1: %2")
                      .arg(p.exitCode())
                      .arg(QString::fromUtf8(p.readAllStandardError()));
        return false;
    }
    return true;
}

void measure(benchmark::State& state, const QStringList& args, int expectedExit) {
    Emulators& e = emulators();
    if (!e.error.isEmpty()) {
        state.SkipWithError(qPrintable(e.error));
        return;
    }
    QElapsedTimer timer;
    const double cpuBefore = childrenCpuMs();
    for (auto _ : state) {
        timer.start();
        QString problem;
        if (!runTool(args, expectedExit, problem)) {
            state.SkipWithError(qPrintable(problem));
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    // The CPU the tool and all its runs took, which the machine's load does not inflate.
    state.counters["tool_cpu_ms"] =
        benchmark::Counter((childrenCpuMs() - cpuBefore) / double(state.iterations()));
}

QStringList onePort(const SimProcess& sim) {
    return {QStringLiteral("--port"), QString::number(sim.port()), QStringLiteral("status")};
}

void BM_StatusOfOneUnit(benchmark::State& state) {
    measure(state, onePort(*emulators().answering[0]), 0);
}

void BM_StatusOfTheSilentUnit(benchmark::State& state) {
    measure(state, onePort(*emulators().silent), 1);
}

// --jobs: 16 (all at once) or the default 8.
void BM_UnitsStatus16(benchmark::State& state) {
    QStringList args{QStringLiteral("--units"), emulators().unitsFile(false)};
    args << QStringLiteral("--jobs") << QString::number(state.range(0)) << QStringLiteral("status");
    measure(state, args, 0);
}

void BM_UnitsStatus16AndSilent(benchmark::State& state) {
    QStringList args{QStringLiteral("--units"), emulators().unitsFile(true)};
    args << QStringLiteral("--jobs") << QString::number(state.range(0)) << QStringLiteral("status");
    measure(state, args, 2);
}

} // namespace

BENCHMARK(BM_StatusOfOneUnit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StatusOfTheSilentUnit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnitsStatus16)
    ->Arg(16)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_UnitsStatus16AndSilent)
    ->Arg(17)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
