/*
 * Ties the protection commands to the unit's owner and its edit path, and keeps the editor, the
 * device overview and the actions in step with the protection's state. The constructor makes the
 * limits window and the four actions, adds the editor's per-output buttons and bottom-strip panic
 * button, then calls Refresh. Refresh is the one place that redraws the driver labels and the
 * overview and sets which actions are enabled. It runs after each command, on model changes while
 * on line, after the limits are saved and from LinkShown. Messages are queued through say, and a
 * limits-file problem waits in pending until LinkShown.
 */
#include "ProtectionCommands.h"

#include "FProtection.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "PresetStrip.h"
#include "SwitchPanel.h"
#include "UnitOwner.h"
#include "UnitWords.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace {

// A bar at the plot's right edge, fitted to what it holds, keeps that edge where it was.
void keepRightEdge(QWidget* bar) {
    // adjustSize keeps the top-left corner, so the old bottom-right is taken first. The +1 is
    // there because QRect's right is x + width - 1: a bar at x 100 and width 50 has right 149;
    // grown to width 70 it moves to x 149 - 70 + 1 = 80, and its right stays 149.
    const QPoint bottomRight = bar->geometry().bottomRight();
    bar->adjustSize();
    bar->move(bottomRight.x() - bar->width() + 1, bottomRight.y() - bar->height() + 1);
}

// Output indices start at 0 after the inputs, so kInputs is added to get the channel index
// ChannelTag takes; an empty vector gives an empty string.
QString tagsOf(const std::vector<int>& outputs) {
    QStringList tags;
    for (const int o : outputs)
        tags << UnitWords::ChannelTag(LXover::kInputs + o);
    return tags.join(QStringLiteral(", "));
}

} // namespace

ProtectionCommands::ProtectionCommands(UnitOwner& owner, TQZM418Device& overviewWindow,
                                       TfmXover418Form& editorWindow, Hooks h, QWidget* parent)
    : QObject(parent), unit(owner), overview(overviewWindow), editor(editorWindow),
      hooks(std::move(h)) {
    setObjectName(QStringLiteral("protectionCommands"));
    // The window gets the parent widget, not this object, as its parent; the destructor deletes it
    // explicitly.
    limits = new TfmProtection(unit, hooks.configuredAddress, parent);

    protect = new QAction(QStringLiteral("Protection…"), this);
    protect->setObjectName(QStringLiteral("actProtection"));
    protect->setToolTip(QStringLiteral("The limits of the loudspeakers on each output"));
    muteAll = new QAction(QStringLiteral("Mute all outputs"), this);
    muteAll->setObjectName(QStringLiteral("actMuteAll"));
    muteAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    muteAll->setToolTip(QStringLiteral("Mute all outputs at once, ahead of anything waiting "
                                       "(Ctrl+Shift+M)"));
    restore = new QAction(QStringLiteral("Restore mutes"), this);
    restore->setObjectName(QStringLiteral("actRestoreMutes"));
    restore->setToolTip(QStringLiteral("Put the mutes back as they were before \"Mute all "
                                       "outputs\""));
    muteBreaching = new QAction(QStringLiteral("Mute the outputs that break a limit"), this);
    muteBreaching->setObjectName(QStringLiteral("actMuteBreaching"));
    // These start disabled; the Refresh at the end of the constructor enables them by the online
    // state and the breaches. "Protection…" is never disabled here.
    for (QAction* a : {muteAll, restore, muteBreaching})
        a->setEnabled(false);

    connect(protect, &QAction::triggered, this, [this] { ShowProtection(); });
    connect(muteAll, &QAction::triggered, this, &ProtectionCommands::MuteAll);
    connect(restore, &QAction::triggered, this, &ProtectionCommands::RestoreMutes);
    connect(muteBreaching, &QAction::triggered, this, &ProtectionCommands::MuteBreaching);
    // The overview's button and the menu action share one slot.
    connect(overview.muteBreachingButton(), &QPushButton::clicked, this,
            &ProtectionCommands::MuteBreaching);

    connect(&unit, &UnitOwner::protectionMuted, this, &ProtectionCommands::recallMuted);
    connect(&unit, &UnitOwner::protectionProblem, this, &ProtectionCommands::problem);
    // While off line unmutedBreaching and presentBreaches are empty, so a model change cannot
    // alter what Refresh shows of the breaches.
    connect(&unit.edits(), &UnitEdits::modelChanged, this, [this] {
        if (onLine()) Refresh();
    });
    // Refreshes even while off line, so the driver kinds on the output pages follow the saved
    // limits.
    connect(limits, &TfmProtection::saved, this, [this] { Refresh(); });

    // The buttons and labels must exist before the first Refresh fills the labels.
    buildEditorButtons();
    Refresh();
}

ProtectionCommands::~ProtectionCommands() {
    delete limits;
}

QMenu* ProtectionCommands::MakeMenu(QWidget* parent) const {
    auto* menu = new QMenu(QStringLiteral("&Loudspeakers"), parent);
    menu->setObjectName(QStringLiteral("menuLoudspeakers"));
    menu->addAction(protect);
    menu->addSeparator();
    menu->addAction(muteAll);
    menu->addAction(restore);
    menu->addAction(muteBreaching);
    return menu;
}

void ProtectionCommands::AddTo(QWidget* window) const {
    // Only the panic action is added, so Ctrl+Shift+M works in that window; the other commands are
    // reached through the menu.
    window->addActions({muteAll});
}

// "Protection…" at the end of each output page's filter-text bar, and "Mute all" in the
// bottom strip before the bypass.
void ProtectionCommands::buildEditorButtons() {
    for (int o = 0; o < LXover::kOutputs; ++o) {
        // Output o has the bar of channel kInputs + o + 1, counting from 1. A missing bar or a
        // non-box layout skips that output and leaves its entries in pageButtons and kindLabels
        // null, which Refresh skips.
        auto* bar = editor.findChild<QWidget*>(
            QStringLiteral("eqTextBar%1").arg(LXover::kInputs + o + 1));
        auto* row = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr;
        if (row == nullptr) continue;
        // The driver's kind, on the plot's dark ground in the plot's light text colour.
        auto* kind = new QLabel(bar);
        kind->setObjectName(QStringLiteral("lbDriver%1").arg(o + 1));
        QPalette light = kind->palette();
        light.setColor(QPalette::WindowText, Qt::white);
        kind->setPalette(light);
        kind->hide();
        row->addWidget(kind);
        kindLabels[std::size_t(o)] = kind;
        auto* button = new QPushButton(QStringLiteral("Protection…"), bar);
        button->setObjectName(QStringLiteral("btProtection%1").arg(o + 1));
        button->setAccessibleName(QStringLiteral("Protection… of ") +
                                  UnitWords::ChannelWords(LXover::kInputs + o));
        button->setToolTip(protect->toolTip());
        // The kind label was just appended, so count - 2 is the widget that ended the row before
        // it; the button takes its height and follows it in tab order.
        if (QWidget* last = row->itemAt(row->count() - 2)->widget()) {
            button->setFixedHeight(last->height());
            QWidget::setTabOrder(last, button);
        }
        row->addWidget(button);
        // Two widgets were added, so the bar is refitted while its right edge stays at the plot's
        // edge.
        keepRightEdge(bar);
        connect(button, &QPushButton::clicked, this, [this, o] { ShowProtection(o); });
        pageButtons[std::size_t(o)] = button;
    }

    QWidget* panel = editor.bottomPanel();
    auto* row = panel ? qobject_cast<QBoxLayout*>(panel->layout()) : nullptr;
    if (row == nullptr) return;
    editorPanic = new QPushButton(QStringLiteral("Mute all"), panel);
    editorPanic->setObjectName(QStringLiteral("btMuteAll"));
    editorPanic->setAccessibleName(muteAll->text());
    editorPanic->setToolTip(muteAll->toolTip());
    editorPanic->setEnabled(false);
    QWidget* bypass = editor.strip->bypassPanel();
    const int at = bypass ? row->indexOf(bypass) : -1;
    // Goes just before the bypass panel when the row holds it, otherwise at the row's end.
    row->insertWidget(at < 0 ? row->count() : at, editorPanic);
    if (bypass) QWidget::setTabOrder(editorPanic, bypass);
    // The button only fires the action, so the panic always runs through MuteAll. The changed
    // signal mirrors the action's enabled state onto the button, which starts disabled like the
    // action.
    connect(editorPanic, &QPushButton::clicked, muteAll, &QAction::trigger);
    connect(muteAll, &QAction::changed, editorPanic,
            [this] { editorPanic->setEnabled(muteAll->isEnabled()); });
}

bool ProtectionCommands::onLine() const {
    // On line needs both an open session and a model; without a model nothing below can read
    // mutes.
    return unit.session().isOnline && unit.hasModel();
}

void ProtectionCommands::ShowProtection(int output) {
    limits->showFor(output);
}

void ProtectionCommands::MuteAll() {
    if (!onLine()) return;
    QString error;
    // The outputs are muted whether or not the earlier mutes were kept, so the status is always
    // written; the box only says that Restore mutes will not work.
    const bool kept = unit.muteAll(&error);
    hooks.setStatus(QStringLiteral("Muted Out1 to Out6"));
    if (!kept)
        say(QStringLiteral("Out1 to Out6 are muted, but the mutes from before could not be kept, "
                           "so \"Restore mutes\" cannot put them back: ") +
            error);
    Refresh();
}

void ProtectionCommands::RestoreMutes() {
    if (!onLine()) return;
    // The bracket turns all of the restore's changes into one undo step named "Restore mutes".
    unit.edits().beginAction(restore->text());
    const UnitOwner::Restore r = unit.restoreMutes();
    unit.edits().endAction();
    // The muted list is read back from the model after the restore. With no muted outputs it reads
    // "muted now: none"; otherwise it joins the outputs' tags with commas.
    if (r.changed > 0 || r.ok) {
        std::vector<int> muted;
        for (int o = 0; o < LXover::kOutputs; ++o)
            if (unit.model().GetMute(o) != 0) muted.push_back(o);
        hooks.setStatus((r.refused.isEmpty() ? QStringLiteral("Mutes restored")
                                             : QStringLiteral("Mutes restored but for the "
                                                              "outputs named")) +
                        QStringLiteral("; muted now: ") +
                        (muted.empty() ? QStringLiteral("none") : tagsOf(muted)));
    }
    // Refused outputs take precedence: at most one box is shown, and the error is said only when
    // nothing was refused.
    if (!r.refused.isEmpty())
        say(QStringLiteral("These outputs stay muted:\n") +
            r.refused.join(QLatin1Char('\n')));
    else if (!r.error.isEmpty())
        say(QStringLiteral("The mutes could not be restored: ") + r.error);
    Refresh();
}

std::vector<int> ProtectionCommands::unmutedBreaching() const {
    std::vector<int> outputs;
    if (!onLine()) return outputs;
    // Outputs already muted are dropped, so "Mute the outputs that break a limit" is enabled only
    // while something is left to mute.
    for (const int o : OutputProtection::outputsOf(unit.protectionBreaches()))
        if (unit.model().GetMute(o) == 0) outputs.push_back(o);
    return outputs;
}

void ProtectionCommands::MuteBreaching() {
    const std::vector<int> outputs = unmutedBreaching();
    if (outputs.empty()) return;
    // False means the link closed first: the model holds the mutes but the unit may not.
    if (unit.edits().muteAhead(outputs))
        hooks.setStatus(QStringLiteral("Muted %1: they break the loudspeaker protection")
                            .arg(tagsOf(outputs)));
    else
        hooks.setStatus(QStringLiteral("%1 muted here, but the link closed before the mutes "
                                       "reached the unit")
                            .arg(tagsOf(outputs)));
    Refresh();
}

QStringList ProtectionCommands::presentBreaches() const {
    QStringList lines;
    if (!onLine()) return lines;
    for (const ProtectionBreach& b : unit.protectionBreaches())
        lines << OutputProtection::presentLine(b, unit.model());
    return lines;
}

void ProtectionCommands::Refresh() {
    QStringList kinds;
    for (const OutputLimits& l : unit.protection().outputs)
        kinds << l.kind;
    for (int o = 0; o < LXover::kOutputs; ++o) {
        QLabel* kind = kindLabels[std::size_t(o)];
        if (kind == nullptr) continue;
        // kinds is indexed by output, so the protection needs an entry for every output. The label
        // changes only when its text does, hides for an empty kind, and its bar is refitted to
        // keep its right edge.
        const QString text =
            kinds[o].isEmpty() ? QString() : QStringLiteral("Driver: ") + kinds[o];
        if (kind->text() == text) continue;
        kind->setText(text);
        kind->setVisible(!text.isEmpty());
        keepRightEdge(kind->parentWidget());
    }
    const std::vector<int> unmuted = unmutedBreaching();
    const QStringList breaches = presentBreaches();
    const QString muteText =
        unmuted.empty() ? QString() : QStringLiteral("Mute ") + tagsOf(unmuted);
    // A drag changes the model many times a second; the overview is redrawn only when what it
    // shows of the protection changes.
    if (kinds != shownKinds || breaches != shownBreaches || muteText != shownMuteText) {
        overview.showProtection(kinds, breaches, muteText);
        shownKinds = kinds;
        shownBreaches = breaches;
        shownMuteText = muteText;
    }
    // An open limits window shows the present values again on each refresh.
    if (limits->isVisible()) limits->ShowPresentValues();
    const bool online = onLine();
    muteAll->setEnabled(online);
    restore->setEnabled(online);
    // unmuted is empty off line, so this action is then disabled too.
    muteBreaching->setEnabled(!unmuted.empty());
}

void ProtectionCommands::LinkShown(bool online) {
    Refresh();
    if (online) {
        // Adds the breaches and the unreadable note to the online notice the main window has just
        // written.
        QString line = hooks.status();
        const QStringList breaches = presentBreaches();
        if (!breaches.isEmpty())
            line += QStringLiteral(". Present values break the loudspeaker protection (left as "
                                   "they are): ") +
                    breaches.join(QStringLiteral("; "));
        if (!unreadable.isEmpty())
            line += QStringLiteral(". ") + unreadable;
        hooks.setStatus(line);
    }
    // Cleared on each LinkShown, on line or off, so a reason appears only beside the next online
    // notice. pending is emptied before the boxes are queued.
    unreadable.clear();
    const QStringList messages = pending;
    pending.clear();
    for (const QString& m : messages)
        say(m);
}

// A recalled preset broke a limit: its outputs were muted at once by the owner.
void ProtectionCommands::recallMuted(const QStringList& reasons) {
    const QString line = QStringLiteral("The recalled preset breaks the loudspeaker protection: ") +
                         reasons.join(QStringLiteral("; "));
    hooks.setStatus(line);
    // What the end of the recall writes after this (the undo history cleared) stays beside it.
    QMetaObject::invokeMethod(
        this,
        [this, line] {
            const QString now = hooks.status();
            if (!now.startsWith(line)) hooks.setStatus(line + QStringLiteral(". ") + now);
        },
        Qt::QueuedConnection);
    say(QStringLiteral("The recalled preset breaks the loudspeaker protection; these outputs "
                       "were muted:\n") +
        reasons.join(QLatin1Char('\n')));
    Refresh();
}

// The limits file could not be read as the link opened: said at once in the status line,
// in a box once the connection is over (a box runs its own event loop, which must not run
// inside the connect sequence), and again beside the online notice.
void ProtectionCommands::problem(const QString& reason) {
    // Kept for LinkShown's notice, while pending holds the box until the connection is over.
    unreadable = QStringLiteral("The loudspeaker protection cannot be read, so the limits held "
                                "before are kept: ") +
                 reason;
    hooks.setStatus(unreadable);
    pending << unreadable;
    Refresh();
}

// A message box opens after the handler that asks for it has returned.
void ProtectionCommands::say(const QString& message) {
    // Queued calls run in the order they were posted, so boxes open in the order say was called.
    QMetaObject::invokeMethod(
        this, [this, message] { hooks.showMessage(message); }, Qt::QueuedConnection);
}
