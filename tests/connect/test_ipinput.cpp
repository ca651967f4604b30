/*
 * Tests TIPInput, a four-field address editor, inside a host widget that is shown on screen. init
 * builds a fresh editor before every test function and every data row, and cleanup deletes it, so
 * no text or focus carries over between cases. The cases cover parsing through SetAddress and
 * reading back through GetAddress and each field, typing keys where focus moves from field to
 * field, Backspace stepping back, and the accessible names.
 */
#include "Ipinput.h"

#include <QLineEdit>
#include <QtTest>

class TestIPInput : public QObject {
    Q_OBJECT

    QWidget host;
    // Created in init and deleted in cleanup, so it is valid only while a test function runs.
    TIPInput* input = nullptr;

  private slots:
    void init() {
        // The editor is a child of host, which is a member and outlives it; deleting it in cleanup
        // also detaches it from host.
        input = new TIPInput(0, 0, 180, 21, &host);
        host.resize(200, 40);
        host.show();
        // Focus and key events in the typing tests only reach the fields once the window is really
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
    }
    void cleanup() {
        delete input;
        input = nullptr;
    }

    void createdVisibleAtPlace() {
        QCOMPARE(input->parentWidget(), &host);
        QCOMPARE(input->geometry(), QRect(0, 0, 180, 21));
        QVERIFY(input->isVisible());
    }

    void setAndGet_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << "10.0.0.5"
                               << "10.0.0.5" << QStringList{"10", "0", "0", "5"};
        QTest::newRow("leading zeros dropped") << "010.000.000.005"
                                               << "10.0.0.5" << QStringList{"10", "0", "0", "5"};
        QTest::newRow("full") << "192.168.100.255"
                              << "192.168.100.255" << QStringList{"192", "168", "100", "255"};
        QTest::newRow("spaces around") << " 172.16.0.1 "
                                       << "172.16.0.1" << QStringList{"172", "16", "0", "1"};
        QTest::newRow("three numbers") << "10.0.5"
                                       << "0.0.0.0" << QStringList{"", "", "", ""};
        QTest::newRow("number above 255") << "10.0.0.256"
                                          << "0.0.0.0" << QStringList{"", "", "", ""};
        QTest::newRow("not a number") << "host.example"
                                      << "0.0.0.0" << QStringList{"", "", "", ""};
        QTest::newRow("empty") << ""
                               << "0.0.0.0" << QStringList{"", "", "", ""};
        QTest::newRow("negative") << "10.-1.0.5"
                                  << "0.0.0.0" << QStringList{"", "", "", ""};
    }

    void setAndGet() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QStringList, fields);
        input->SetAddress(text);
        QCOMPARE(input->GetAddress(), expected);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(input->field(i)->text(), fields[i]);
        // Only the first field is checked for blankness, because in every row either all four
        // fields are filled or all four are empty.
        QCOMPARE(input->isBlank(), fields[0].isEmpty());
    }

    void typing_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("periods move on") << "10.0.0.5"
                                         << "10.0.0.5";
        // With no periods, a field moves focus on after three digits: 192, 168, 001 and 020 are
        // read back without leading zeros as 192.168.1.20.
        QTest::newRow("full fields move on") << "192168001020"
                                             << "192.168.1.20";
        QTest::newRow("letters discarded") << "1a0.x0.0.5"
                                           << "10.0.0.5";
        // "300" is held at 255 in the first field, and the following period still moves on to the
        // second field.
        QTest::newRow("above 255 held at 255") << "300.1.2.3"
                                               << "255.1.2.3";
        // A period in an empty field does not advance, so the remaining keys still fill fields 0
        // to 3 in order.
        QTest::newRow("period on empty field stays") << ".10.0.0.5"
                                                     << "10.0.0.5";
        QTest::newRow("minus discarded") << "10.-2.0.5"
                                         << "10.2.0.5";
    }

    void typing() {
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        input->field(0)->setFocus();
        QTest::keyClicks(input->field(0), QString());
        // Keys go to whichever field has the focus, as they would for an operator.
        for (const QChar c : keys)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QCOMPARE(input->GetAddress(), expected);
    }

    void backspaceInEmptyFieldMovesBack() {
        input->field(0)->setFocus();
        for (const QChar c : QString("10."))
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        // The period after "10" has moved focus to the empty second field.
        QCOMPARE(QApplication::focusWidget(), input->field(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        // Backspace in an empty field only moves focus back, without deleting anything. The second
        // Backspace then removes the last digit of "10", leaving "1".
        QCOMPARE(QApplication::focusWidget(), input->field(0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QCOMPARE(input->field(0)->text(), QString("1"));
    }

    void accessibleNames() {
        // Field names are numbered from 1, while field() indexes from 0.
        QCOMPARE(input->accessibleName(), QString("Server address"));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(input->field(i)->accessibleName(),
                     QString("Server address field %1").arg(i + 1));
    }
};

// QTEST_MAIN creates the QApplication that the widgets and key simulation need.
QTEST_MAIN(TestIPInput)
#include "test_ipinput.moc"
