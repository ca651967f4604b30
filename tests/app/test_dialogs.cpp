/*
 * Qt Test cases for four dialogs: the new-unit dialog, the channel-name dialog, the About box and
 * the message window. Each slot builds a fresh dialog, drives it with QTest clicks and key
 * presses, and checks widgets it finds by object name, along with the dialog's signals and
 * callbacks. The new-unit tests replace message boxes with a handler and record signal order in
 * one list. The channel tests pass getter and setter lambdas over a std::map as the model. The
 * About link test sends http and https openings to a UrlRecorder instead of the desktop.
 */
#include "FAbout.h"
#include "FDevChMSGForm.h"
#include "FNewUnit.h"
#include "Fchannelmodify.h"
#include "UnlURLLabel.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

#include <map>

// Receives the addresses the desktop would open.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    // Every URL handed to open, in arrival order; the link test expects exactly one entry.
    QList<QUrl> urls;
  public slots:
    // QDesktopServices::setUrlHandler invokes this slot by the name "open", so it must stay a slot
    // with that name and a QUrl parameter.
    void open(const QUrl& url) { urls << url; }
};

class TestDialogs : public QObject {
    Q_OBJECT

    static void typeInto(QWidget* w, const QString& keys) {
        // Sends the text one character per keyClicks call, so the key filter sees each character
        // on its own.
        for (const QChar c : keys)
            QTest::keyClicks(w, QString(c));
    }

  private slots:
    // ---- new-unit dialog

    void newUnitControls() {
        TNewUnit dlg;
        QCOMPARE(dlg.windowTitle(), QString("New Unit Form"));
        QCOMPARE(dlg.size(), QSize(398, 196));
        QVERIFY(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
        auto* edName = dlg.findChild<QLineEdit*>("edName");
        auto* edID = dlg.findChild<QLineEdit*>("edID");
        QVERIFY(edName && edID);
        QCOMPARE(edName->text(), QString("Device1"));
        QCOMPARE(edID->text(), QString("1"));
        // The ID box is disabled and read-only, so the range tests put their input in with setText
        // instead of typing it.
        QVERIFY(!edID->isEnabled());
        QVERIFY(edID->isReadOnly());
        QCOMPARE(dlg.findChild<QLabel*>("Label1")->text(), QString("Device Name :"));
        QCOMPARE(dlg.findChild<QLabel*>("Label2")->text(), QString("Device ID:"));
        QCOMPARE(dlg.findChild<QPushButton*>("btnOK")->text(), QString("OK"));
        QCOMPARE(dlg.findChild<QPushButton*>("btnCancle")->text(), QString("Cancel"));
    }

    // Only whole strings that parse to 1..32 are accepted, and leading zeros are allowed ("007"
    // gives 7); a space, a sign, letters or a value past the int range are rejected. In rejected
    // rows, number is 0 because unitNumber stays 0.
    void newUnitRange_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("number");
        QTest::newRow("1") << "1" << true << 1;
        QTest::newRow("32") << "32" << true << 32;
        QTest::newRow("leading zeros") << "007" << true << 7;
        QTest::newRow("0") << "0" << false << 0;
        QTest::newRow("33") << "33" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("space before") << " 5" << false << 0;
        QTest::newRow("minus") << "-1" << false << 0;
        QTest::newRow("letters") << "1a" << false << 0;
        QTest::newRow("huge") << "99999999999" << false << 0;
    }

    void newUnitRange() {
        QFETCH(QString, id);
        QFETCH(bool, accepted);
        QFETCH(int, number);
        TNewUnit dlg;
        QStringList messages;
        // The handler takes the place of the message box, so a rejection is captured as text and
        // no modal window blocks the test.
        dlg.setMessageHandler([&](const QString& text) { messages << text; });
        QStringList order;
        // Both signals append to the same list, so the test can check the order in which they fire
        // as well as whether they fire.
        connect(&dlg, &TNewUnit::closed, &dlg, [&] { order << "closed"; });
        connect(&dlg, &TNewUnit::unitChosen, &dlg, [&](const QString& name, int n) {
            order << QStringLiteral("chosen %1 %2").arg(name).arg(n);
        });
        dlg.findChild<QLineEdit*>("edID")->setText(id);
        dlg.show();
        QTest::mouseClick(dlg.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        if (accepted) {
            QCOMPARE(messages, QStringList());
            QVERIFY(!dlg.isVisible());
            // The dialog's closing step runs before the unit is taken.
            QCOMPARE(order,
                     (QStringList{"closed", QStringLiteral("chosen Device1 %1").arg(number)}));
            QCOMPARE(dlg.unitName(), QString("Device1"));
            QCOMPARE(dlg.unitNumber(), number);
        } else {
            // On rejection there is one fixed message, the dialog stays open, neither signal fires
            // and the stored number stays 0.
            QCOMPARE(messages, QStringList{"The device must be between 1~32 !!"});
            QVERIFY(dlg.isVisible());
            QCOMPARE(order, QStringList());
            QCOMPARE(dlg.unitNumber(), 0);
        }
    }

    void newUnitNameAndCaption() {
        TNewUnit dlg;
        dlg.show();
        auto* edName = dlg.findChild<QLineEdit*>("edName");
        edName->clear();
        QTest::keyClicks(edName, "Main PA");
        QSignalSpy chosen(&dlg, &TNewUnit::unitChosen);
        QTest::mouseClick(dlg.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        // Argument 0 of unitChosen is the name; argument 1 is the number.
        QCOMPARE(chosen.at(0).at(0).toString(), QString("Main PA"));
        QCOMPARE(dlg.unitName(), QString("Main PA"));
        // The caption is "<", the number, ">" and the name with no space between them, e.g. 12 and
        // "Main PA" give "<12>Main PA".
        QCOMPARE(TNewUnit::OverviewCaption(1, "Device1"), QString("<1>Device1"));
        QCOMPARE(TNewUnit::OverviewCaption(12, "Main PA"), QString("<12>Main PA"));
    }

    void newUnitCancelCloses() {
        TNewUnit dlg;
        dlg.show();
        QSignalSpy closed(&dlg, &TNewUnit::closed);
        QSignalSpy chosen(&dlg, &TNewUnit::unitChosen);
        // Cancel hides the dialog and emits closed once, but never emits unitChosen.
        QTest::mouseClick(dlg.findChild<QPushButton*>("btnCancle"), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(chosen.count(), 0);
    }

    // ---- channel-name dialog

    void channelBoxes_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        // These are parallel arrays indexed by channel 0..7: channels 0 and 1 are inputs A and B,
        // and 2..7 are outputs 1..6.
        const char* names[] = {"edinputA", "edinputB", "edoput1", "edoput2",
                               "edoput3",  "edoput4",  "edoput5", "edoput6"};
        const char* texts[] = {"InputA",  "InputB",  "OutPut1", "OutPut2",
                               "OutPut3", "OutPut4", "OutPut5", "OutPut6"};
        for (int ch = 0; ch < 8; ++ch)
            QTest::newRow(names[ch]) << ch << names[ch] << texts[ch];
    }

    void channelBoxes() {
        QFETCH(int, channel);
        QFETCH(QString, name);
        QFETCH(QString, initial);
        // With a null getter and setter, each box keeps its built-in default text.
        TChannelMod dlg(nullptr, nullptr);
        auto* edit = dlg.findChild<QLineEdit*>(name);
        QVERIFY(edit);
        // nameEdit(channel) must return the same widget that the object-name lookup finds.
        QCOMPARE(edit, dlg.nameEdit(channel));
        QCOMPARE(edit->text(), initial);
        QCOMPARE(edit->maxLength(), 8);
        QCOMPARE(edit->font().pixelSize(), 16);
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::red));
        QVERIFY(!edit->accessibleName().isEmpty());
    }

    void channelDialogLook() {
        TChannelMod dlg(nullptr, nullptr);
        QCOMPARE(dlg.windowTitle(), QString("ChannelMod"));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(dlg.findChild<QPushButton*>("btnmodify")->text(), QString("Modify"));
        QCOMPARE(dlg.findChild<QPushButton*>("btnexit")->text(), QString("Exit"));
    }

    // The filter keeps only letters and digits, and the 8-character limit cuts "Subwoofer12" to
    // "Subwoofe".
    void channelKeyFilter_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("space dropped") << "Bass 1"
                                       << "Bass1";
        QTest::newRow("punctuation dropped") << "Sub.-_,2!"
                                             << "Sub2";
        QTest::newRow("eight characters at most") << "Subwoofer12"
                                                  << "Subwoofe";
        QTest::newRow("digits and both cases") << "aZ09"
                                               << "aZ09";
    }

    void channelKeyFilter() {
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        TChannelMod dlg(nullptr, nullptr);
        dlg.show();
        // Channel 4 is the box named "edoput3".
        QLineEdit* edit = dlg.nameEdit(4);
        edit->clear();
        edit->setFocus();
        typeInto(edit, keys);
        QCOMPARE(edit->text(), expected);
    }

    void channelBackspace() {
        TChannelMod dlg(nullptr, nullptr);
        dlg.show();
        QLineEdit* edit = dlg.nameEdit(0);
        edit->clear();
        typeInto(edit, "Basss");
        // Backspace passes the filter and removes the last character: "Basss" becomes "Bass".
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString("Bass"));
    }

    void channelShownFromModel() {
        // The getter is asked for each of the 8 channels, and its answer fills that channel's box.
        TChannelMod dlg([](int ch) { return QStringLiteral("Name%1").arg(ch); }, nullptr);
        dlg.show();
        for (int ch = 0; ch < 8; ++ch)
            QCOMPARE(dlg.nameEdit(ch)->text(), QStringLiteral("Name%1").arg(ch));
    }

    void channelModify() {
        std::map<int, QString> model;
        for (int ch = 0; ch < 8; ++ch)
            model[ch] = QStringLiteral("Old%1").arg(ch);
        // The setter writes into the same map the getter reads, so the checks below see what
        // Modify stored.
        TChannelMod dlg([&](int ch) { return model[ch]; },
                        [&](int ch, const QString& name) { model[ch] = name; });
        dlg.show();
        // The name is trimmed, so " Kick " is stored as "Kick"; a box that is empty or holds only
        // spaces leaves its old name in the model.
        dlg.nameEdit(0)->setText(" Kick ");
        dlg.nameEdit(2)->clear();        // emptied: keeps its name
        dlg.nameEdit(3)->setText("   "); // only spaces: keeps its name
        dlg.nameEdit(7)->clear();
        // Typed through the filter, so the space is dropped and "Bass1" reaches the model.
        typeInto(dlg.nameEdit(7), "Bass 1");
        QTest::mouseClick(dlg.findChild<QPushButton*>("btnmodify"), Qt::LeftButton);
        QCOMPARE(model[0], QString("Kick"));
        QCOMPARE(model[1], QString("Old1"));
        QCOMPARE(model[2], QString("Old2"));
        QCOMPARE(model[3], QString("Old3"));
        QCOMPARE(model[7], QString("Bass1"));
    }

    // ---- About box

    void aboutVersionAndCaption() {
        TfmAbout about(QStringLiteral("QZ418i  Ver1.9.7"));
        QCOMPARE(about.size(), QSize(337, 164));
        // Before it is shown, the label holds its built-in text; once shown, it holds the version
        // part of the caption, here "Ver1.9.7".
        QCOMPARE(about.versionLabel()->text(), QString("Version : v2.0"));
        about.show();
        QCOMPARE(about.versionLabel()->text(), QString("Ver1.9.7"));
        QCOMPARE(about.windowTitle(), QString("QZ418i  Ver1.9.7"));
        QVERIFY(about.findChild<QLabel*>("ProductName"));
        QCOMPARE(about.findChild<QLabel*>("ProductName")->text(), QString("Product Name : QZ418i"));
    }

    void aboutLinkOpensItsText() {
        UrlRecorder recorder;
        // Route http and https openings to the recorder, so the click opens nothing on the
        // desktop.
        QDesktopServices::setUrlHandler("http", &recorder, "open");
        QDesktopServices::setUrlHandler("https", &recorder, "open");
        TfmAbout about(QStringLiteral("QZ418i  Ver1.9.7"));
        about.show();
        TUnlURLLabel* link = about.linkLabel();
        // The link's URL starts empty; a click opens the label's own text and stores that text as
        // the URL.
        QCOMPARE(link->URL(), QString());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(link, Qt::LeftButton);
        // The handlers are removed before the checks, because a failed QCOMPARE returns early and
        // would otherwise leave them installed.
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(recorder.urls, QList<QUrl>{QUrl(link->text())});
        QCOMPARE(link->URL(), link->text());
    }

    // ---- message window

    void messageWindowClosesOnPress() {
        TDevChMSGForm form;
        QCOMPARE(form.windowTitle(), QString("System Message Changed"));
        QCOMPARE(form.size(), QSize(419, 160));
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        // The window has no child widgets, so the press lands on the form itself.
        QVERIFY(form.findChildren<QWidget*>().isEmpty());
        form.show();
        QVERIFY(form.isVisible());
        // A single press anywhere on the form hides it.
        QTest::mousePress(&form, Qt::LeftButton);
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
