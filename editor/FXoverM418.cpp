#include "FXoverM418.h"

#include "Lxover.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The editor's pages, in order.
constexpr const char* pageCaptions[] = {"Gains",   "Delays",  "Limiters", "   InA",
                                        "   InB",  "  Out 1", "  Out 2",  "  Out 3",
                                        "  Out 4", "  Out 5", "  Out 6",  "Global"};
} // namespace

TfmXover418Form::TfmXover418Form(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("fmXover418Form"));
    setWindowTitle(QStringLiteral("QZ418i"));
    resize(780, 560);
    pageControl = new QTabWidget(this);
    pageControl->setObjectName(QStringLiteral("pageControl"));
    pageControl->setAccessibleName(QStringLiteral("Editor pages"));
    for (const char* caption : pageCaptions)
        pageControl->addTab(new QWidget(pageControl), QString::fromLatin1(caption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageControl);

    soundTimer.setInterval(MeterIntervalMs);
    connect(&soundTimer, &QTimer::timeout, this, &TfmXover418Form::soundTimerTimer);
    connect(pageControl, &QTabWidget::currentChanged, this, &TfmXover418Form::pageControlChange);
}

TfmXover418Form::~TfmXover418Form() {
    soundTimer.stop();
}

void TfmXover418Form::setMeters(bool on) {
    metersOn = on;
    if (on && !manualTicks)
        soundTimer.start();
    else
        soundTimer.stop();
}

void TfmXover418Form::setManualTicks(bool manual) {
    manualTicks = manual;
    setMeters(metersOn);
}

void TfmXover418Form::startMeters() {
    setMeters(true);
}

void TfmXover418Form::pageControlChange() {
    if (currentPage() == LimitersPage) {
        if (session.enableReception) session.enableReception();
        setMeters(true);
    } else {
        setMeters(false);
    }
}

void TfmXover418Form::soundTimerTimer() {
    if (!isVisible() || currentPage() != LimitersPage || firstFillPending) return;
    if (session.presetTransferActive && session.presetTransferActive()) return;
    if (session.requestMeters) session.requestMeters();
}

void TfmXover418Form::FinishLoad() {
    firstFillPending = false;
}

void TfmXover418Form::UpdateMeters(const std::vector<uint8_t>& bytes) {
    meters = bytes;
}

void TfmXover418Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    suppressSend = false;
    if (session.disableReception) session.disableReception();
    if (session.enableReception) session.enableReception();
    firstFillPending = false;
}

void TfmXover418Form::setChannelName(int channel, const QString& text) {
    if (text.trimmed().isEmpty() || xover == nullptr) return;
    xover->SetChannelName(channel, text);
}

void TfmXover418Form::SetInputAName(const QString& text) {
    setChannelName(0, text);
}

void TfmXover418Form::SetInputBName(const QString& text) {
    setChannelName(1, text);
}

void TfmXover418Form::SetOutputName(int output, const QString& text) {
    if (output >= 0 && output < 6) setChannelName(output + 2, text);
}

int TfmXover418Form::currentPage() const {
    return pageControl->currentIndex();
}

void TfmXover418Form::selectPage(int page) {
    if (page >= 0 && page < pageControl->count()) pageControl->setCurrentIndex(page);
}
