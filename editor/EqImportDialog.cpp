#include "EqImportDialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int MinReportWidth = 640;
}

EqImportDialog::EqImportDialog(const QString& fileName, const QString& channelWords,
                               std::function<FilterPlan(bool)> planner, QWidget* parent)
    : QDialog(parent), planFor(std::move(planner)) {
    setObjectName(QStringLiteral("EqImportDialog"));
    setWindowTitle(QStringLiteral("Import EQ into %1").arg(channelWords));
    setModal(true);

    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("lbImportHeading"));
    heading->setWordWrap(true);

    report = new QPlainTextEdit(this);
    report->setObjectName(QStringLiteral("edImportReport"));
    report->setAccessibleName(QStringLiteral("Import report"));
    report->setReadOnly(true);
    report->setLineWrapMode(QPlainTextEdit::NoWrap);
    report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    report->setMinimumSize(MinReportWidth, 220);

    auto* buttons = new QDialogButtonBox(this);
    apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("btImportApply"));
    fit = buttons->addButton(QStringLiteral("Import the filters that fit"),
                             QDialogButtonBox::ActionRole);
    fit->setObjectName(QStringLiteral("btImportFit"));
    cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btImportCancel"));
    connect(apply, &QPushButton::clicked, this, [this] {
        if (current.ok) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fit, &QPushButton::clicked, this, [this] { importWhatFits(); });

    auto* column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addWidget(report, 1);
    column->addWidget(buttons);

    subject = QStringLiteral("%1 into %2").arg(fileName, channelWords);
    showPlan(planFor ? planFor(false) : FilterPlan{});
    heading->setText(subject + (current.ok ? QStringLiteral(":")
                                           : QStringLiteral(": cannot be imported as it is.")));
    // The partial import is offered only where it would leave something to apply.
    fit->setVisible(!current.ok && planFor && planFor(true).ok);
    (current.ok ? apply : cancel)->setDefault(true);
}

void EqImportDialog::importWhatFits() {
    if (!planFor || partial) return;
    partial = true;
    showPlan(planFor(true));
    heading->setText(subject + QStringLiteral(", the filters that fit:"));
    fit->setVisible(false);
    if (current.ok) {
        apply->setDefault(true);
        apply->setFocus();
    }
}

void EqImportDialog::showPlan(const FilterPlan& plan) {
    current = plan;
    const QStringList lines = current.Report();
    report->setPlainText(lines.join(QLatin1Char('\n')));
    // Wide enough for the longest line, as far as the screen allows; beyond it the report
    // scrolls.
    const QFontMetrics metrics(report->font());
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QScreen* on = screen();
    const int room = on != nullptr ? on->availableGeometry().width() * 9 / 10 - 40 : MinReportWidth;
    report->setMinimumWidth(std::clamp(widest + 2 * report->frameWidth() + 24, MinReportWidth,
                                       std::max(MinReportWidth, room)));
    apply->setEnabled(current.ok);
}
