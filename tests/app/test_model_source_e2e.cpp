// The model is what the editor saves, stores and compares, against the unit emulator with
// factory preset F03 current (its crossovers hold slope codes 9 and 7, which the editor's
// lists show one lower on the first fill): connected and left untouched, File › Save writes
// the same bytes as zendrio-cli save of the unit, "Compare with file…" finds no difference
// from zendrio-cli get --json, and a store into an empty user slot stores the live values.
#include "CliRun.h"
#include "EmulatorRun.h"
#include "EmulatorState.h"
#include "FQZm418.h"
#include "FStoreName.h"
#include "FXoverM418.h"
#include "Frmain.h"
#include "PresetStrip.h"
#include "SettingsCompare.h"
#include "SimProcess.h"
#include "TransferFlows.h"
#include "UnitCore.h"
#include "UnitOwner.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestModelSourceE2E : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<UnitOwner> unit;
    std::unique_ptr<TFrmain> w;

    QString path(const char* name) const { return dir->filePath(QLatin1String(name)); }

    static QByteArray readAll(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    CliRun cli(const QStringList& args) const {
        return CliRun::of(QStringList{QStringLiteral("--port"), QString::number(sim->port())} +
                          args);
    }

  private slots:
    void cleanup() {
        w.reset();
        unit.reset();
        sim.reset();
        dir.reset();
    }

    void untouchedEditorSavesStoresAndComparesTheUnit() {
        dir = std::make_unique<QTemporaryDir>();
        UnitCore core;
        core.live().LoadFactoryPreset(3);
        core.live().presetNumber = 3;
        {
            QFile state(path("unit.state"));
            QVERIFY(state.open(QIODevice::WriteOnly));
            state.write(core.saveState());
        }
        sim = std::make_unique<SimProcess>(
            QStringList{QStringLiteral("--state"), path("unit.state")});
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));

        // The tool first: the emulator serves one link at a time.
        const CliRun saved = cli({QStringLiteral("save"), path("cli.single")});
        QVERIFY2(saved.exitCode == 0, qPrintable(saved.err));
        const CliRun got = cli({QStringLiteral("get"), QStringLiteral("--json")});
        QVERIFY2(got.exitCode == 0, qPrintable(got.err));
        {
            QFile json(path("cli.json"));
            QVERIFY(json.open(QIODevice::WriteOnly));
            json.write(got.out.toUtf8());
        }

        unit = std::make_unique<UnitOwner>();
        w = std::make_unique<TFrmain>(*unit, nullptr, dir->path());
        w->session.setManualTicks(true);
        QStringList messages;
        w->showMessage = [&messages](const QString& text) { messages << text; };
        w->show();
        connectThroughDialog(*w, *sim);
        w->fmXover418Form->show();
        // The first fill shows F03's slope codes 9 and 7 one lower.
        QCOMPARE(
            w->fmXover418Form->findChild<QComboBox*>(QStringLiteral("cbHPSlop1"))->currentIndex(),
            8);

        w->flows->chooseSaveFile = [this](const QString&) { return path("editor.single"); };
        w->Save->trigger();
        const QByteArray fromTool = readAll(path("cli.single"));
        QVERIFY(!fromTool.isEmpty());
        QCOMPARE(readAll(path("editor.single")), fromTool);

        w->compare->chooseFile = [this](const QString&) { return path("cli.json"); };
        w->CompareFile->trigger();
        QDialog* dlg = w->compare->window();
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(dlg->findChild<QLabel*>(QStringLiteral("lbCompare"))->text(),
                 QStringLiteral("No differences between the unit and cli.json."));
        QCOMPARE(dlg->findChild<QPlainTextEdit*>(QStringLiteral("edDifferences"))->toPlainText(),
                 QString());
        dlg->close();

        // A store into U05, an empty slot.
        PresetStrip& strip = *w->fmXover418Form->strip;
        strip.bnStoreClick();
        strip.stPreset9Click(15);
        w->fmStroreName->nameBox()->setText(QStringLiteral("Kept"));
        w->fmStroreName->btnOKClick();
        // The blocks go out one per turn of the event loop, each after its pause.
        QTRY_COMPARE_WITH_TIMEOUT(w->transfers().running(), PresetTransfers::Kind::None, 30000);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        const auto after = emulatorAfterStop(*sim, path("unit.state"));
        QVERIFY(after);
        QVERIFY(after->isStored(15));
        LXover stored;
        const UnitCore::Image image = after->presetImage(15);
        for (int block = 0; block < LXover::kBlockCount; ++block) {
            std::vector<uint8_t> payload{15, uint8_t(block)};
            payload.insert(payload.end(), image.begin() + block * LXover::kBlockSize,
                           image.begin() + (block + 1) * LXover::kBlockSize);
            stored.TakeStateBlock(payload, true);
        }
        compareFileParameters(stored, after->live());
        QCOMPARE(stored.GetXover(0).hpSlope, uint8_t(9));
    }
};

QTEST_MAIN(TestModelSourceE2E)
#include "test_model_source_e2e.moc"
