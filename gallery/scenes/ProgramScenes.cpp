#include "ProgramScenes.h"

#include "ChannelEditor.h"
#include "EqImportDialog.h"
#include "EqTextImport.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "FconRemote.h"
#include "FitToTarget.h"
#include "Frmain.h"
#include "MeasuredCurves.h"
#include "PEQControl.h"
#include "PresetStrip.h"
#include "TransferFlows.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Polls every 100 ms until the session is on line, then calls then once; ends the program
// with exit code 2 when the unit was not reached within 15 s.
void whenOnline(TFrmain& main, std::function<void()> then) {
    auto* poll = new QTimer(&main);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, &main, [&main, poll, waited, then] {
        *waited += 100;
        if (!main.session.isOnline) {
            if (*waited > 15000) {
                poll->stop();
                QApplication::exit(2);
            }
            return;
        }
        poll->stop();
        then();
    });
    poll->start(100);
}

// For the documentation: with ZENDRIO_SCREENSHOT set to a file path, the program
// connects with the stored address and port, shows the connection dialog again beside the
// device overview, saves a picture of the whole screen to that path and ends (exit code 2
// when the unit could not be reached or the picture not saved). With ZENDRIO_SCREENSHOT_SCENE
// set to "transfer" it starts an upload of all presets instead (answering its question with
// Yes and its file question with Cancel) and takes the picture while the upload runs.
void runScreenshot(TFrmain& main, const QString& path) {
    const QRect screen = main.screen()->availableGeometry();
    main.setGeometry(screen);
    main.config1Click();
    main.Fremote->btnconClick();

    whenOnline(main, [&main, path, screen] {
        main.QZM418Device->move(screen.left() + 40, screen.top() + 110);
        if (qEnvironmentVariable("ZENDRIO_SCREENSHOT_SCENE") == QLatin1String("transfer")) {
            main.flows->confirm = [](const QString&) { return true; };
            main.flows->chooseSaveFile = [](const QString&) { return QString(); };
            QTimer::singleShot(200, &main, [&main] { main.flows->Upload1Click(); });
        } else {
            main.config1->setEnabled(true);
            main.Fremote->show();
            main.Fremote->move(screen.left() + 780, screen.top() + 130);
        }
        QTimer::singleShot(1500, &main, [&main, path] {
            const bool saved = main.screen()->grabWindow(0).save(path);
            main.close();
            QApplication::exit(saved ? 0 : 2);
        });
    });
}

// For the documentation: with ZENDRIO_EDITOR_SCREENSHOTS set to a folder, the
// program connects with the stored address and port, opens the editor and saves a picture of
// it on each page of ZENDRIO_EDITOR_PAGES ("0:gains,1:delays,2:limiters" when unset) as
// editor-<name>.png in that folder, then ends (exit code 2 when the unit could not be reached
// or a picture not saved). With ZENDRIO_EDITOR_RECALL set to a preset number, that preset is
// recalled first and a few of Input A's bands are shaped, so the response plots have curves.
// ZENDRIO_EDITOR_MEASUREMENTS loads measurement files on output pages after the recall.
// With ZENDRIO_EDITOR_PART naming one of the editor's parts ("botPanel", the preset strip)
// the picture is of that part alone.
void runEditorScreenshots(TFrmain& main, const QString& folder) {
    QStringList pages =
        qEnvironmentVariable("ZENDRIO_EDITOR_PAGES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pages.isEmpty())
        pages = {QStringLiteral("0:gains"), QStringLiteral("1:delays"),
                 QStringLiteral("2:limiters")};
    main.config1Click();
    main.Fremote->btnconClick();
    auto next = std::make_shared<std::function<void(int, bool)>>();
    *next = [&main, folder, pages, next](int i, bool ok) {
        TfmXover418Form* editor = main.fmXover418Form;
        if (i > 0) {
            const QString name = pages[i - 1].section(QLatin1Char(':'), 1);
            const QString partName = qEnvironmentVariable("ZENDRIO_EDITOR_PART");
            QWidget* part = partName.isEmpty() ? nullptr : editor->findChild<QWidget*>(partName);
            ok = (part ? part : static_cast<QWidget*>(editor))
                     ->grab()
                     .save(folder + QStringLiteral("/editor-") + name +
                                     QStringLiteral(".png")) &&
                 ok;
        }
        if (i == pages.size()) {
            main.close();
            QApplication::exit(ok ? 0 : 2);
            return;
        }
        editor->selectPage(pages[i].section(QLatin1Char(':'), 0, 0).toInt());
        // Time for the page to settle (and the meters to show a few replies).
        QTimer::singleShot(1200, &main, [next, i, ok] { (*next)(i + 1, ok); });
    };
    whenOnline(main, [&main, next] {
        main.fmXover418Form->show();
        bool recallSet = false;
        const int recall = qEnvironmentVariableIntValue("ZENDRIO_EDITOR_RECALL", &recallSet);
        if (!recallSet) {
            (*next)(0, true);
            return;
        }
        // The preset is recalled as the operator does it (Recall, then its cell); once it has
        // arrived, a few of Input A's bands are shaped through the equaliser control.
        PresetStrip* strip = main.fmXover418Form->strip;
        strip->bnRecallClick();
        strip->stPreset9Click(recall);
        QTimer::singleShot(2500, &main, [&main, next] {
            if (auto* peq = main.fmXover418Form->control<LMyPeq>(QStringLiteral("LMyPeq"), 1)) {
                peq->SetGainFreq(0, 40.3, 4.5);
                peq->setTypeValue(0, 1);
                peq->SetGainFreq(2, 250.0, -3.0);
                peq->SetGainFreq(5, 3180.0, 2.5);
                peq->SetQValue(5, 1.4);
            }
            // ZENDRIO_EDITOR_MEASUREMENTS: "output=file,..." (outputs 1..6) loaded as the
            // output pages' "Load measurement…" loads them.
            const QStringList files = qEnvironmentVariable("ZENDRIO_EDITOR_MEASUREMENTS")
                                          .split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString& item : files) {
                const int output = item.section(QLatin1Char('='), 0, 0).toInt() - 1;
                main.fmXover418Form->measured->Load(output, item.section(QLatin1Char('='), 1));
            }
            QTimer::singleShot(500, &main, [next] { (*next)(0, true); });
        });
    });
}

// For the documentation: with ZENDRIO_EQ_IMPORT_SCREENSHOT set to a file path and
// ZENDRIO_EQ_IMPORT_TEXT to a filter text, the program connects with the stored address and
// port, opens the editor on Output 1, imports the text there and saves a picture of the
// screen with the report dialog on show, then cancels the import and ends (exit code 2 when
// the unit could not be reached or the picture not saved).
void runEqImportScreenshot(TFrmain& main, const QString& path, const QString& text) {
    main.config1Click();
    main.Fremote->btnconClick();
    whenOnline(main, [&main, path, text] {
        TfmXover418Form* editor = main.fmXover418Form;
        editor->show();
        const int channel = 2; // Output 1
        editor->selectPage(TfmXover418Form::channelPage(channel));
        EqTextImport* eq = editor->channels[channel]->findChild<EqTextImport*>();
        if (eq == nullptr) {
            QApplication::exit(2);
            return;
        }
        auto saved = std::make_shared<bool>(false);
        eq->review = [&main, path, saved](EqImportDialog& dialog) {
            QTimer::singleShot(1200, &dialog, [&main, &dialog, path, saved] {
                *saved = main.screen()->grabWindow(0).save(path);
                dialog.reject();
            });
            return dialog.exec();
        };
        QTimer::singleShot(1200, &main, [&main, eq, text, saved] {
            eq->ImportFile(text);
            main.close();
            QApplication::exit(*saved ? 0 : 2);
        });
    });
}

// For the documentation: with ZENDRIO_FIT_SCREENSHOTS set to a folder and
// ZENDRIO_FIT_MEASUREMENT to a measurement file, the program connects with the stored address
// and port, recalls factory preset F03, loads the measurement on Output 3 and saves, in that
// folder, the Output 3 page (fit-before.png), the screen with "Fit to target…" open over it
// (fit-window.png) and, once Apply has sent the bands, the page again (fit-after.png); then
// ends (exit code 2 when the unit could not be reached or a picture not saved).
void runFitScreenshots(TFrmain& main, const QString& folder, const QString& measurement) {
    main.config1Click();
    main.Fremote->btnconClick();
    whenOnline(main, [&main, folder, measurement] {
        TfmXover418Form* editor = main.fmXover418Form;
        const QRect screen = main.screen()->availableGeometry();
        editor->show();
        editor->move(screen.topLeft());
        editor->strip->bnRecallClick();
        editor->strip->stPreset9Click(3);
        const int channel = 4; // Output 3
        auto ok = std::make_shared<bool>(true);
        const auto page = [editor, folder, ok](const char* name) {
            *ok = editor->grab().save(folder + QLatin1Char('/') + QLatin1String(name)) && *ok;
        };
        QTimer::singleShot(2500, &main, [&main, editor, measurement, channel, page, ok, folder,
                                         screen] {
            editor->measured->Load(channel - 2, measurement);
            editor->selectPage(TfmXover418Form::channelPage(channel));
            QTimer::singleShot(1200, &main, [&main, editor, channel, page, ok, folder, screen] {
                page("fit-before.png");
                editor->fitting->Open(channel);
                if (QDialog* w = editor->fitting->Window())
                    w->move(screen.left() + 360, screen.top() + 60);
                QTimer::singleShot(1500, &main, [&main, editor, page, ok, folder] {
                    *ok = main.screen()->grabWindow(0).save(folder +
                                                            QStringLiteral("/fit-window.png")) &&
                          *ok;
                    *ok = editor->fitting->Apply() && *ok;
                    editor->fitting->Window()->hide();
                    QTimer::singleShot(1500, &main, [&main, page, ok] {
                        page("fit-after.png");
                        main.close();
                        QApplication::exit(*ok ? 0 : 2);
                    });
                });
            });
        });
    });
}

} // namespace

void runProgramScenes(TFrmain& main) {
    const QString shot = qEnvironmentVariable("ZENDRIO_SCREENSHOT");
    if (!shot.isEmpty())
        QTimer::singleShot(500, &main, [&main, shot] { runScreenshot(main, shot); });
    const QString editorShots = qEnvironmentVariable("ZENDRIO_EDITOR_SCREENSHOTS");
    if (!editorShots.isEmpty())
        QTimer::singleShot(500, &main,
                           [&main, editorShots] { runEditorScreenshots(main, editorShots); });
    const QString eqShot = qEnvironmentVariable("ZENDRIO_EQ_IMPORT_SCREENSHOT");
    if (!eqShot.isEmpty())
        QTimer::singleShot(500, &main, [&main, eqShot] {
            runEqImportScreenshot(main, eqShot, qEnvironmentVariable("ZENDRIO_EQ_IMPORT_TEXT"));
        });
    const QString fitShots = qEnvironmentVariable("ZENDRIO_FIT_SCREENSHOTS");
    if (!fitShots.isEmpty())
        QTimer::singleShot(500, &main, [&main, fitShots] {
            runFitScreenshots(main, fitShots, qEnvironmentVariable("ZENDRIO_FIT_MEASUREMENT"));
        });
}
