/*
 * Builds a fixed-size About dialog: a painted loudspeaker picture, three bold labels and a
 * clickable link label inside a raised panel. The constructor places every child at fixed
 * coordinates and keeps pointers to the version and link labels. Each time the box appears,
 * showEvent sets the caption passed at construction, replaces the version label's text and centres
 * the box on the primary screen. The same painted pixmap is used for both the window icon and the
 * picture label.
 */
#include "FAbout.h"

#include "UnlURLLabel.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

// Shown in place of the version label's initial text whenever the dialog is shown.
const QString kVersionText = QStringLiteral("Ver1.9.7");

// The program picture: a loudspeaker cabinet with two drivers.
QPixmap programPicture() {
    // Drawn at 78 by 89 pixels, the same size as the picture label, so the scaled contents are not
    // stretched; the transparent fill keeps the corners outside the rounded cabinet see-through.
    QPixmap pix(78, 89);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(70, 70, 80));
    p.drawRoundedRect(QRectF(8, 2, 62, 85), 6, 6);
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QRectF(26, 10, 26, 26));
    p.drawEllipse(QRectF(17, 42, 44, 40));
    p.setBrush(QColor(150, 150, 160));
    p.drawEllipse(QRectF(35, 19, 8, 8));
    p.drawEllipse(QRectF(32, 55, 14, 14));
    return pix;
}

// The label is parented to the given widget, which owns and deletes it; the returned pointer is
// only for further setup.
QLabel* boldLabel(const QString& name, const QString& text, const QRect& rect, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // No fixed accessible name: assistive technology reads what the label shows, so the
    // version label is heard as the version it displays, not as its designed text.
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setGeometry(rect);
    return label;
}

} // namespace

TfmAbout::TfmAbout(const QString& mainCaption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_mainCaption(mainCaption) {
    setObjectName(QStringLiteral("fmAbout"));
    setFixedSize(337, 164);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setWindowIcon(QIcon(programPicture()));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    panel->setGeometry(8, 8, 321, 148);

    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setAccessibleName(QStringLiteral("Program picture"));
    picture->setPixmap(programPicture());
    picture->setScaledContents(true);
    picture->setGeometry(10, 10, 78, 89);

    boldLabel(QStringLiteral("ProductName"), QStringLiteral("Product Name : QZ418i"),
              QRect(100, 12, 215, 20), panel);
    m_version = boldLabel(QStringLiteral("Version"), QStringLiteral("Version : v2.0"),
                          QRect(100, 38, 215, 20), panel);
    auto* notice = boldLabel(QStringLiteral("Comments"),
                             QStringLiteral("Editor and remote control for the QZ418i."),
                             QRect(100, 64, 215, 36), panel);
    notice->setWordWrap(true);

    // The link label (blue, underlined, hand cursor) shows the web address; its click
    // handler makes the caption the address, so the click opens what the operator reads.
    m_link = new TUnlURLLabel(panel);
    m_link->setObjectName(QStringLiteral("UnlURLLabel1"));
    m_link->setText(linkAddress());
    m_link->setAccessibleName(linkAddress() + QStringLiteral(": web address"));
    QFont lf = m_link->font();
    lf.setBold(true);
    m_link->setFont(lf);
    m_link->setGeometry(100, 110, 215, 20);
    // The handler reads the label's text at click time, so whatever text the link shows is what
    // SetURL receives.
    connect(m_link, &TUnlURLLabel::clicked, this, [this] { m_link->SetURL(m_link->text()); });
}

TfmAbout::~TfmAbout() = default;

QString TfmAbout::linkAddress() {
    return QStringLiteral("http://www.zendrio.example/");
}

void TfmAbout::showEvent(QShowEvent* event) {
    setWindowTitle(m_mainCaption);
    m_version->setText(kVersionText);
    // primaryScreen can be null when no screen is attached, and the box then keeps its position.
    // With an available area of 1920 by 1040 at the origin, its centre (959, 519) minus the box's
    // centre (168, 81) moves the box to (791, 438).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
