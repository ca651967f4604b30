/*
 * Builds one progress window from a per-purpose table of object names and captions, and lays out a
 * bar above a status line and a Cancel button. Every close goes through reject and then done.
 * cancelRequested fires only when the operator closes the window, and closed fires only when a
 * visible window goes away. closeQuietly raises a flag around close, so a transfer that ended
 * itself is not asked to end.
 */
#include "TransferProgressWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// One row of kLooks: the window's object name, its caption and its bar's object name.
struct Look {
    const char* objectName;
    const char* caption;
    const char* barName;
};

// By Purpose: the windows' names and captions, exactly as they are shown.
constexpr Look kLooks[] = {
    {"fmProcess", "Downloading  Preset Prameters now .....", "ProgressBar1"},
    {"formupdown", "Uploading  or Downloading Preset Parameters.....", "updownpb"},
    {"fmSingleProcess", "Downloading Signal  Preset Parameters...", "ProgressBar1"},
};

} // namespace

TransferProgressWindow::TransferProgressWindow(Purpose purpose, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    // The Purpose value indexes kLooks, so the rows must stay in the enum's order: Recall 0,
    // AllPresets 1, SinglePreset 2.
    const Look& look = kLooks[static_cast<int>(purpose)];
    setObjectName(QString::fromLatin1(look.objectName));
    setWindowTitle(QString::fromLatin1(look.caption));
    // Auto fill is needed for the window to paint the palette's button colour as its background.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(pal);

    bar = new QProgressBar(this);
    bar->setObjectName(QString::fromLatin1(look.barName));
    bar->setAccessibleName(QStringLiteral("Transfer progress"));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false); // a smooth bar without a percentage

    statusLine = new QLabel(QStringLiteral("Wait..."), this);
    statusLine->setObjectName(QStringLiteral("StatusBar1"));
    statusLine->setAccessibleName(QStringLiteral("Transfer status"));
    statusLine->setFrameShape(QFrame::StyledPanel);

    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bnCancel"));
    cancel->setAccessibleName(QStringLiteral("Cancel transfer"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(bar, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(statusLine, 1);
    row->addWidget(cancel);
    layout->addLayout(row);
    // The size is fixed at 547 by 52, so the Cancel button is 52 / 2 - 2 = 24 pixels tall.
    setFixedSize(ClientWidth, ClientHeight);
    cancel->setFixedHeight(ClientHeight / 2 - 2);
}

void TransferProgressWindow::setStatusText(const QString& text) {
    statusLine->setText(text);
}

void TransferProgressWindow::setProgress(int value, int maximum) {
    // A maximum below 1 becomes 1, and the value is clamped into that range; setProgress(5, 0)
    // shows a full bar of 1 of 1.
    bar->setRange(0, std::max(maximum, 1));
    bar->setValue(std::clamp(value, 0, std::max(maximum, 1)));
    // The transfers block the event loop between frames; paint now.
    if (isVisible()) bar->repaint();
}

void TransferProgressWindow::showInFront() {
    // With centring off, or with no primary screen, the window keeps its current position.
    if (centre) {
        const QScreen* screen = QApplication::primaryScreen();
        if (screen) move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void TransferProgressWindow::closeQuietly() {
    // The flag is set only for the duration of close, so reject skips cancelRequested for this
    // close alone.
    quiet = true;
    close();
    quiet = false;
}

void TransferProgressWindow::reject() {
    // Cancel, Esc and the close box all come here; a window closed by its transfer does not
    // ask the transfer to end.
    if (!quiet) emit cancelRequested();
    QDialog::reject();
}

void TransferProgressWindow::done(int result) {
    // Visibility is noted before QDialog::done hides the window, so a done on an already hidden
    // window emits nothing.
    const bool wasShowing = isVisible();
    QDialog::done(result);
    if (wasShowing) emit closed();
}
