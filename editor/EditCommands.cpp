/*
 * Connects the editor window's commands to its EditRecorder. It builds the Edit menu bar, the A/B
 * switch beside the preset strip, and a Copy and a Link button with a link note on each channel's
 * text bar. Undo, redo, A/B switching, copying and linking are passed to the recorder, and its
 * historyChanged, activeChanged and linksChanged signals refresh the actions, title and notes. An
 * application-wide event filter marks each press-to-release in the editor as one drag step. Links
 * are saved and loaded per unit address through linkStore.
 */
#include "EditCommands.h"

#include "ChannelPartsDialog.h"
#include "EditRecorder.h"
#include "FXoverM418.h"
#include "PresetStrip.h"
#include "SwitchPanel.h"
#include "UnitWords.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

const QString kCaption = QStringLiteral("QZA-419");

} // namespace

EditCommands::EditCommands(TfmXover418Form& form, EditRecorder& recorder)
    : QObject(&form), form(form), recorder(recorder) {
    setObjectName(QStringLiteral("editCommands"));
    // By default the dialog runs modally, and only an accepted dialog leads to a copy or link.
    runDialog = [](ChannelPartsDialog& dialog) { return dialog.exec() == QDialog::Accepted; };

    menuBar = new QMenuBar(&form);
    menuBar->setObjectName(QStringLiteral("editorMenu"));
    menuBar->addMenu(edit.MakeMenu(menuBar));
    // The menu bar is placed only when the form already has a layout.
    if (form.layout()) form.layout()->setMenuBar(menuBar);
    edit.AddTo(&form);
    // Each is an action of the operator's: a refusal is told in a message, a large rise asked.
    using Gesture = TfmXover418Form::Gesture;
    connect(edit.Undo(), &QAction::triggered, this, [this] {
        const TfmXover418Form::Doing doing(this->form, Gesture::Action);
        this->recorder.Undo();
    });
    connect(edit.Redo(), &QAction::triggered, this, [this] {
        const TfmXover418Form::Doing doing(this->form, Gesture::Action);
        this->recorder.Redo();
    });
    const auto switchAB = [this] {
        const TfmXover418Form::Doing doing(this->form, Gesture::Action);
        this->recorder.SwitchAB();
    };
    connect(edit.SwitchAB(), &QAction::triggered, this, switchAB);

    // The A/B switch stands beside the preset strip's cells, before "Bypass".
    abPanel = new SwitchPanel(QStringLiteral("A/B"), form.bottomPanel());
    abPanel->setObjectName(QStringLiteral("bnAB"));
    abPanel->setAccessibleName(QStringLiteral("A/B"));
    abPanel->setToolTip(QStringLiteral("Compare two settings, A and B (Ctrl+B)"));
    if (auto* row = qobject_cast<QBoxLayout*>(form.bottomPanel()->layout())) {
        // The switch goes just before the bypass panel, or at the end of the row when the row does
        // not hold it.
        const int at = row->indexOf(form.strip->bypassPanel());
        row->insertWidget(at < 0 ? row->count() : at, abPanel);
    }
    if (QWidget* before = form.strip->bypassPanel()) QWidget::setTabOrder(abPanel, before);
    connect(abPanel, &SwitchPanel::clicked, this, switchAB);

    for (int channel = 0; channel < LXover::kChannels; ++channel)
        buildChannelButtons(channel);

    connect(&recorder, &EditRecorder::historyChanged, this, &EditCommands::refresh);
    connect(&recorder, &EditRecorder::activeChanged, this, [this] {
        // After the first A/B switch the window title always carries the active name.
        abUsed = true;
        refresh();
    });
    connect(&recorder, &EditRecorder::linksChanged, this, &EditCommands::showLinks);
    refresh();
    showLinks();

    // A drag is one step: from a button or key pressed in the editor to its release.
    qApp->installEventFilter(this);
}

EditCommands::~EditCommands() {
    qApp->removeEventFilter(this);
}

void EditCommands::buildChannelButtons(int channel) {
    const int n = channel + 1;
    auto* bar = form.findChild<QWidget*>(QStringLiteral("eqTextBar%1").arg(n));
    auto* row = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr;
    if (row == nullptr) return;
    const QString words = UnitWords::ChannelWords(channel);
    auto* note = new QLabel(bar);
    note->setObjectName(QStringLiteral("lbLinked%1").arg(n));
    // The note stands on the plot's dark ground, in the plot's light text colour.
    QPalette light = note->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    note->setPalette(light);
    note->hide();
    // The note goes first in the row and stays hidden until the channel has links.
    row->insertWidget(0, note);
    auto* copy = new QPushButton(QStringLiteral("Copy to…"), bar);
    copy->setObjectName(QStringLiteral("btCopyTo%1").arg(n));
    const QString others = channel < LXover::kInputs ? QStringLiteral("inputs")
                                                     : QStringLiteral("outputs");
    copy->setAccessibleName(copy->text() + QStringLiteral(" other ") + others +
                            QStringLiteral(" from ") + words);
    auto* link = new QPushButton(QStringLiteral("Link…"), bar);
    link->setObjectName(QStringLiteral("btLink%1").arg(n));
    link->setAccessibleName(link->text() + QStringLiteral(" ") + words +
                            QStringLiteral(" with other ") + others);
    for (QPushButton* b : {copy, link}) {
        // The row holds at least the note here, so the last item exists; each button copies that
        // widget's height and follows it in tab order.
        if (QWidget* last = row->itemAt(row->count() - 1)->widget()) {
            b->setFixedHeight(last->height());
            QWidget::setTabOrder(last, b);
        }
        row->addWidget(b);
    }
    connect(copy, &QPushButton::clicked, this, [this, channel] { CopyChannel(channel); });
    connect(link, &QPushButton::clicked, this, [this, channel] { LinkChannel(channel); });
    copyButtons[std::size_t(channel)] = copy;
    linkButtons[std::size_t(channel)] = link;
    linkedNotes[std::size_t(channel)] = note;
    bar->adjustSize();
}

QString EditCommands::caption() const {
    return abUsed ? kCaption + QStringLiteral(" - ") + recorder.ActiveName() : kCaption;
}

void EditCommands::refresh() {
    edit.Refresh(recorder.History());
    edit.ShowActive(recorder.ActiveName());
    // The switch is shown pressed while B is active.
    abPanel->setLowered(recorder.Compare().Active() == ABCompare::Slot::B);
    abPanel->setToolTip(QStringLiteral("Compare two settings, A and B (Ctrl+B); %1 is active")
                            .arg(recorder.ActiveName()));
    form.setWindowTitle(caption());
}

// Each linked page says with which channels it is linked; the note keeps the text bar's right
// edge where it was.
void EditCommands::showLinks() {
    for (int channel = 0; channel < LXover::kChannels; ++channel) {
        QLabel* note = linkedNotes[std::size_t(channel)];
        if (note == nullptr) continue;
        const QString text = recorder.Links().Caption(channel);
        note->setText(text);
        note->setVisible(!text.isEmpty());
        QWidget* bar = note->parentWidget();
        const QPoint bottomRight = bar->geometry().bottomRight();
        bar->adjustSize();
        // The bar keeps its bottom-right corner. For example, a corner at (500, 300) and a new
        // size of 220×24 move the bar to (281, 277).
        bar->move(bottomRight.x() - bar->width() + 1, bottomRight.y() - bar->height() + 1);
    }
}

void EditCommands::CopyChannel(int channel) {
    ChannelPartsDialog dialog(ChannelPartsDialog::Purpose::Copy, channel, recorder.Links(),
                              &form);
    if (!runDialog(dialog)) return;
    const ChannelCopyPlan plan = recorder.CopyChannel(channel, dialog.Channels(), dialog.Parts());
    // A message appears only for a failed plan that carries an error text and only when
    // showMessage is set.
    if (!plan.ok && !plan.error.isEmpty() && showMessage) showMessage(plan.error);
}

void EditCommands::LinkChannel(int channel) {
    ChannelPartsDialog dialog(ChannelPartsDialog::Purpose::Link, channel, recorder.Links(),
                              &form);
    if (!runDialog(dialog)) return;
    QString error;
    if (!recorder.LinkChannel(channel, dialog.Channels(), dialog.Parts(), &error)) {
        if (showMessage) showMessage(error);
        return;
    }
    // After a successful link, the links are saved under the unit's address so they can be loaded
    // again later.
    const QString address =
        form.windowHooks().unitAddress ? form.windowHooks().unitAddress() : QString();
    if (address.isEmpty()) return; // no unit on line: the links last until the program ends
    if (!linkStore.Save(address, recorder.Links(), &error) && showMessage) showMessage(error);
}

void EditCommands::LoadLinks() {
    const QString address =
        form.windowHooks().unitAddress ? form.windowHooks().unitAddress() : QString();
    // Loads only when a unit address is known and differs from the last one loaded, so repeated
    // calls for the same unit keep the current links.
    if (address.isEmpty() || address == linksAddress) return;
    linksAddress = address;
    recorder.SetLinks(linkStore.Load(address));
}

bool EditCommands::inEditor(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    // True only for widgets whose top-level window is this editor.
    return widget != nullptr && widget->window() == &form;
}

bool EditCommands::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A press starts a drag only inside the editor, but a release anywhere ends it.
        if (inEditor(watched)) recorder.BeginDrag();
        break;
    case QEvent::MouseButtonRelease:
        recorder.EndDrag();
        break;
    case QEvent::KeyPress:
        // Auto-repeated key events are ignored, so a held key stays one step until its real
        // release.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat() && inEditor(watched))
            recorder.BeginDrag();
        break;
    case QEvent::KeyRelease:
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) recorder.EndDrag();
        break;
    default:
        break;
    }
    // The filter only watches and never consumes an event.
    return QObject::eventFilter(watched, event);
}
