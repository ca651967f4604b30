// File menu "Compare with file…" off line: the differences between the editor and a settings
// document or a single-preset file, the file's values applied into the model and the editor,
// and a file that cannot be used refused with its reason.
#include "ColorTrackBar.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "Frmain.h"
#include "PresetFiles.h"
#include "ProgramFixture.h"
#include "SettingsCompare.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

class TestSettingsCompare : public QObject, ProgramFixture {
    Q_OBJECT

    QString fileToOpen;

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return QString();
        f.write(bytes);
        return path;
    }
    QString differences() const {
        return w->compare->window()->findChild<QPlainTextEdit*>(QStringLiteral("edDifferences"))->toPlainText();
    }
    QString caption() const {
        return w->compare->window()->findChild<QLabel*>(QStringLiteral("lbCompare"))->text();
    }
    QPushButton* applyButton() const {
        return w->compare->window()->findChild<QPushButton*>(QStringLiteral("bnApplyFile"));
    }

  private slots:
    void init() {
        restart();
        openWindow();
        w->compare->chooseFile = [this](const QString&) { return fileToOpen; };
    }
    void cleanup() { close(); }

    void menuOffersIt() {
        QAction* a = w->findChild<QAction*>(QStringLiteral("CompareFile"));
        QVERIFY(a);
        QCOMPARE(a->text(), QStringLiteral("Compare with file…"));
        QVERIFY(a->isEnabled());
    }

    // Off line the editor's model is compared: before any load it holds Out1's gain at its
    // lowest step (-40 dB) and Input A's third band at step 0 (19.7 Hz), against the file's
    // -6 dB and 1005 Hz (snapped to 1000).
    void documentAgainstTheEditor() {
        fileToOpen = writeFile(QStringLiteral("venue.json"),
                               R"({"outputs": {"Out1": {"gain_db": -6.0}},
                                   "inputs": {"InA": {"eq": [null, null, {"freq_hz": 1005}]}}})");
        w->CompareFile->trigger();
        QVERIFY(w->compare->window());
        QVERIFY(w->compare->window()->isVisible());
        const QStringList lines = differences().split('\n');
        QVERIFY2(lines.contains(QStringLiteral("Out1.gain_db: -40.0 | -6.0")), qPrintable(differences()));
        QVERIFY(lines.contains(QStringLiteral("InA.eq.3.freq_hz: 19.7 | 1000.0")));
        QVERIFY(lines.contains(QStringLiteral("InA.eq.3.freq_hz: 1005 → 1000 Hz")));
        QVERIFY(caption().contains(QStringLiteral("the editor")));
        QVERIFY(applyButton()->isEnabled());

        QTest::mouseClick(applyButton(), Qt::LeftButton);
        // The model and the editor hold the file's values; nothing differs any more.
        QCOMPARE(w->QZM418Device->model().GetGain(2), 68);
        QCOMPARE(w->QZM418Device->model().GetPeq(0, 0, 2).freqIndex, 170);
        auto* bar = w->fmXover418Form->findChild<TColorTrackBar*>(QStringLiteral("Ltrb3"));
        QVERIFY(bar);
        QCOMPARE(bar->value(), 12);
        QVERIFY(differences().isEmpty() || !differences().contains(QStringLiteral(" | ")));
        QVERIFY(caption().startsWith(QStringLiteral("No differences")));
        QVERIFY(!applyButton()->isEnabled());
        QVERIFY(messages.isEmpty());
    }

    // A single-preset file holding what the editor holds shows no differences.
    void singleFileOfTheEditor() {
        fileToOpen = writeFile(QStringLiteral("same.single"), PresetFiles::SingleFileBytes(w->QZM418Device->model()));
        w->CompareFile->trigger();
        QVERIFY2(caption().startsWith(QStringLiteral("No differences")), qPrintable(caption() + differences()));
        QVERIFY(!applyButton()->isEnabled());
    }

    void unusableFileIsRefused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("out of range") << QByteArray(R"({"outputs": {"Out1": {"gain_db": 20}}})") << "out of range";
        QTest::newRow("not a document") << QByteArray("gain = 3") << "not a settings document";
    }
    void unusableFileIsRefused() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        fileToOpen = writeFile(QStringLiteral("bad.json"), content);
        w->CompareFile->trigger();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(reason), qPrintable(messages[0]));
        QVERIFY(!w->compare->window() || !w->compare->window()->isVisible());
    }
};

QTEST_MAIN(TestSettingsCompare)
#include "test_settings_compare.moc"
