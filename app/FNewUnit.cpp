/*
 * Implements a dialog that takes a device name and a device number, checks the number on OK and
 * reports the accepted pair through a signal. The number box starts at "1" and is disabled and
 * read-only. A refused number goes to the injected message handler, or to a modal critical box
 * when none is set, and the dialog stays open. Every hide, whether by OK, Cancel, Escape or the
 * close button, emits closed(). On OK, closed() comes before unitChosen.
 */
#include "FNewUnit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr int kLowestUnit = 1;
constexpr int kHighestUnit = 32;
const QString kRangeError = QStringLiteral("The device must be between 1~32 !!");

// An empty string counts as digits only, but it is still refused because toInt then fails. Signs
// and spaces count as non-digits, so " 5" and "+5" are refused even though their trimmed text
// parses.
bool onlyDigits(const QString& text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

} // namespace

TNewUnit::TNewUnit(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("NewUnit"));
    setWindowTitle(QStringLiteral("New Unit Form"));
    setFixedSize(398, 196);
    setFont(QFont(QStringLiteral("Tahoma"), 9));

    Label1 = new QLabel(QStringLiteral("Device Name :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(40, 40, 110, 21);
    edName = new QLineEdit(QStringLiteral("Device1"), this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setAccessibleName(QStringLiteral("Device Name"));
    edName->setGeometry(160, 40, 190, 23);
    Label1->setBuddy(edName);

    Label2 = new QLabel(QStringLiteral("Device ID:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(40, 84, 110, 21);
    edID = new QLineEdit(QStringLiteral("1"), this);
    edID->setObjectName(QStringLiteral("edID"));
    edID->setAccessibleName(QStringLiteral("Device ID"));
    edID->setGeometry(160, 84, 190, 23);
    edID->setReadOnly(true);
    edID->setEnabled(false);
    Label2->setBuddy(edID);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAccessibleName(QStringLiteral("OK"));
    btnOK->setGeometry(110, 140, 80, 27);
    // Neither button becomes the default, so Return in a line edit presses neither.
    btnOK->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TNewUnit::btnOKClick);

    btnCancle = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancle->setObjectName(QStringLiteral("btnCancle"));
    btnCancle->setAccessibleName(QStringLiteral("Cancel"));
    btnCancle->setGeometry(210, 140, 80, 27);
    btnCancle->setAutoDefault(false);
    connect(btnCancle, &QPushButton::clicked, this, &QDialog::close);
}

TNewUnit::~TNewUnit() = default;

// For example, number 3 and name "Device1" give "<3>Device1".
QString TNewUnit::OverviewCaption(int number, const QString& name) {
    return QLatin1Char('<') + QString::number(number) + QLatin1Char('>') + name;
}

void TNewUnit::setMessageHandler(MessageFn handler) {
    m_message = std::move(handler);
}

void TNewUnit::btnOKClick() {
    const QString idText = edID->text();
    bool ok = false;
    const int number = idText.trimmed().toInt(&ok);
    // For example, "32" passes, while "33", "0" and "abc" are refused.
    if (!onlyDigits(idText) || !ok || number < kLowestUnit || number > kHighestUnit) {
        if (m_message) {
            m_message(kRangeError);
        } else {
            QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                            kRangeError, QMessageBox::Ok, this);
            box.exec();
        }
        return;
    }
    // close() hides the dialog at once, so hideEvent emits closed() before the name and number are
    // stored and unitChosen is emitted.
    close();
    m_unitName = edName->text();
    m_unitNumber = number;
    emit unitChosen(m_unitName, m_unitNumber);
}

void TNewUnit::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    emit closed();
}
