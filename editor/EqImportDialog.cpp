/*
 * Shows a planned filter-text import before anything is applied and lets the operator accept it,
 * ask for the filters that fit, or pick one of the text's channels. Each of these choices writes
 * into options and then calls replan. replan asks the planner for a new FilterPlan, measures it,
 * rewrites the report and resizes the box, and resets the heading, Apply, the partial button and
 * the default button. The constructor plans once before it builds the channel choice, because
 * whether that choice is shown depends on the first plan's needsFileChannel.
 */
#include "EqImportDialog.h"

#include "FilterTextResponse.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The report box is never narrower than this. It is also the room assumed when the dialog has no
// screen.
constexpr int MinReportWidth = 640;
}

EqImportDialog::EqImportDialog(const QString& fileName, const QString& channelWords,
                               std::function<FilterPlan(const FilterText::Options&)> planner,
                               QWidget* parent)
    : QDialog(parent), planFor(std::move(planner)) {
    setObjectName(QStringLiteral("EqImportDialog"));
    setWindowTitle(QStringLiteral("Import EQ into %1").arg(channelWords));
    setModal(true);

    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("lbImportHeading"));
    heading->setWordWrap(true);

    auto* channelLabel = new QLabel(QStringLiteral("Channel of the file:"), this);
    fileChannels = new QComboBox(this);
    fileChannels->setObjectName(QStringLiteral("cbFileChannel"));
    fileChannels->setAccessibleName(QStringLiteral("Channel of the file"));
    channelLabel->setBuddy(fileChannels);
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(channelLabel);
    channelRow->addWidget(fileChannels);
    channelRow->addStretch(1);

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
        // Accepts only a plan that is ok, so plan() after Accepted can always be applied.
        if (current.ok) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fit, &QPushButton::clicked, this, [this] { importWhatFits(); });

    auto* column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addLayout(channelRow);
    column->addWidget(report, 1);
    column->addWidget(buttons);

    subject = QStringLiteral("%1 into %2").arg(fileName, channelWords);
    replan();
    // The text's channels are offered when it holds filters for more than one; the choice
    // starts empty, so nothing is taken from a channel the operator did not name.
    const bool choose = current.needsFileChannel;
    if (choose) {
        // The first item carries an empty name, so picking it again clears options.fileChannel.
        fileChannels->addItem(QStringLiteral("Choose…"), QString());
        for (const QString& name : current.fileChannels)
            fileChannels->addItem(TextFile::Shortened(name), name);
        // Connected after the items are added: adding the first item changes the current index,
        // and an earlier connection would plan again for that.
        connect(fileChannels, &QComboBox::currentIndexChanged, this,
                [this](int index) { chooseFileChannel(fileChannels->itemData(index).toString()); });
    }
    channelLabel->setVisible(choose);
    fileChannels->setVisible(choose);
    setTabOrder(fileChannels, report);
}

void EqImportDialog::importWhatFits() {
    // Does nothing without a planner or once the partial import is already in force, so a second
    // click changes nothing.
    if (!planFor || options.allowPartial) return;
    options.allowPartial = true;
    replan();
    if (current.ok) apply->setFocus();
}

void EqImportDialog::chooseFileChannel(const QString& name) {
    options.fileChannel = name;
    replan();
}

void EqImportDialog::replan() {
    current = planFor ? planFor(options) : FilterPlan{};
    // The report gives how closely the unit's steps keep the text's response.
    FilterTextResponse::Measure(current);
    const QStringList lines = current.Report();
    report->setPlainText(lines.join(QLatin1Char('\n')));
    // Wide enough for the longest line, as far as the screen allows; beyond it the report
    // scrolls.
    const QFontMetrics metrics(report->font());
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QScreen* on = screen();
    // room is 90% of the screen's available width less 40 pixels. For example, a 1920-pixel screen
    // gives 1728 - 40 = 1688.
    const int room = on != nullptr ? on->availableGeometry().width() * 9 / 10 - 40 : MinReportWidth;
    // A widest line of 900 pixels in a 1-pixel frame asks for 900 + 2 + 24 = 926, which lies
    // inside 640..1688 and is used. The max keeps the upper bound at 640 or more, as std::clamp
    // needs.
    report->setMinimumWidth(std::clamp(widest + 2 * report->frameWidth() + 24, MinReportWidth,
                                       std::max(MinReportWidth, room)));
    apply->setEnabled(current.ok);

    // The partial import is offered only where it would leave something to apply; it does not
    // choose among the text's channels.
    bool fits = false;
    // The trial plan only decides whether the partial button is shown. options itself stays
    // unchanged until importWhatFits runs.
    if (!current.ok && !options.allowPartial && !current.needsFileChannel && planFor) {
        FilterText::Options partial = options;
        partial.allowPartial = true;
        fits = planFor(partial).ok;
    }
    fit->setVisible(fits);

    // The first matching case sets the heading's ending: channel choice needed, then partial
    // import in force, then refused. An applicable full plan gets just a colon.
    QString state = QStringLiteral(":");
    if (current.needsFileChannel)
        state = QStringLiteral(": choose the channel of the file to import.");
    else if (options.allowPartial)
        state = QStringLiteral(", the filters that fit:");
    else if (!current.ok)
        state = QStringLiteral(": cannot be imported as it is.");
    heading->setText(subject + state);
    (current.ok ? apply : cancel)->setDefault(true);
}
