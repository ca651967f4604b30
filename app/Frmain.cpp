#include "Frmain.h"

#include "Clock.h"
#include "ConnectionSettings.h"
#include "EditCommands.h"
#include "EditRecorder.h"
#include "FAbout.h"
#include "FDevChMSGForm.h"
#include "FNewUnit.h"
#include "FQZm418.h"
#include "FStoreName.h"
#include "FXoverM418.h"
#include "Fchannelmodify.h"
#include "FconRemote.h"
#include "SleepWatcher.h"
#include "PresetStrip.h"
#include "ProtectionCommands.h"
#include "TransferProgressWindow.h"
#include "SettingsCompare.h"
#include "TransferFlows.h"
#include "UnitRemoteLink.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr int panelWidths[] = {150, 500, 50, 50};

// Glyph 0 (off line) and glyph 1 (on line) of the OnLine button.
QIcon linkGlyph(int state) {
    QPixmap pm(25, 25);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(state == 1 ? QColor(0, 200, 0) : QColor(200, 0, 0));
    p.drawEllipse(QRectF(4.5, 4.5, 16, 16));
    return QIcon(pm);
}

// The program's own icon: a purple unit front with its two inputs and six outputs.
QIcon programIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(0x80, 0x00, 0x80));
    p.drawRoundedRect(QRectF(1.5, 6.5, 29, 19), 3, 3);
    p.setBrush(QColor(0xA6, 0xCA, 0xF0));
    for (int i = 0; i < 2; ++i)
        p.drawEllipse(QRectF(4, 10 + i * 7, 5, 5));
    for (int i = 0; i < 6; ++i)
        p.drawRect(QRectF(13 + (i % 3) * 5.5, 10 + (i / 3) * 7, 4, 5));
    return QIcon(pm);
}

QColor buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}

} // namespace

TFrmain::TFrmain(UnitOwner& owner, QWidget* parent, const QString& settingsDir)
    : QMainWindow(parent), unit(owner), session(owner.session()) {
    setObjectName(QStringLiteral("Frmain"));
    // Creation step: session marks cleared, font, lock, OS pause rule, send buffer, caption.
    session.hasConnected = false;
    session.isOnline = false;
    session.storingPreset = false;
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    setFont(arial);
    session.fullPauseOs = false;
    session.txBuffer.fill(0);
    session.txLength = 0;
    setWindowTitle(mainCaption());
    setWindowIcon(programIcon());

    auto* workspace = new QWidget(this);
    workspace->setObjectName(QStringLiteral("workspace"));
    workspace->setAutoFillBackground(true);
    QPalette wp = workspace->palette();
    wp.setColor(QPalette::Window, QApplication::palette().color(QPalette::Dark));
    workspace->setPalette(wp);
    setCentralWidget(workspace);
    mm = new QPlainTextEdit(workspace);
    mm->setObjectName(QStringLiteral("mm"));
    mm->setAccessibleName(QStringLiteral("Log"));
    mm->setReadOnly(true);
    mm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mm->hide();

    buildMenus();
    buildToolBar();
    buildStatusBar();
    buildStartNote(workspace);
    btnOnLine->setEnabled(true);
    // Off line from the start, and the status bar says so.
    setPanel(3, QStringLiteral("OffLine"));
    setPanel(0, offlineNotice());
    setPanel(4, notConnectedText());

    toms.setInterval(2000);
    showMessage = [this](const QString& text) {
        QMessageBox::information(this, QApplication::applicationDisplayName(), text);
    };
    askQuestion = [this](const QString& text) {
        return QMessageBox::question(this, QApplication::applicationDisplayName(), text,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };

    settings = settingsDir.isEmpty()
                   ? std::make_unique<ConnectionSettings>()
                   : std::make_unique<ConnectionSettings>(settingsDir, settingsDir);
    createWindows();
    wireEditing();
    wireSession();
    wireProtection();
    sleepWatcher = new SleepWatcher(this);
    connect(sleepWatcher, &SleepWatcher::resumed, this, &TFrmain::systemResumed);
}

TFrmain::~TFrmain() {
    shutdown();
    // The protection's commands refer to the editor and the overview.
    delete protection;
    // The other windows go first: the connection dialog refers to the session and settings.
    delete Fremote;
    delete fmSingleProcess;
    delete DevChMSGForm;
    delete fmStroreName;
    delete NewUnit;
    delete fmXover418Form;
    delete QZM418Device;
    delete formupdown;
    delete fmProcess;
}

PresetTransfers& TFrmain::transfers() {
    return unit.transfers();
}

QString TFrmain::mainCaption() {
    return QStringLiteral("QZ418i  ") + QStringLiteral("Ver1.9.7");
}

QString TFrmain::offlineNotice() {
    return QStringLiteral("QZ418i remote control");
}

QAction* TFrmain::menuItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

void TFrmain::buildMenus() {
    auto addMenu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
        return m;
    };

    File1 = addMenu("File1", QStringLiteral("&File"));
    New2 = menuItem(File1, "New2", QStringLiteral("&New"));
    New2->setVisible(false);
    Open = menuItem(File1, "Open", QStringLiteral("&Open"));
    Open->setEnabled(false);
    Save = menuItem(File1, "Save", QStringLiteral("&Save"));
    Save->setEnabled(false);
    CompareFile = menuItem(File1, "CompareFile", QStringLiteral("Compare with file…"));
    File1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Upload1 = menuItem(File1, "Upload1", QStringLiteral("&Upload"));
    Upload1->setEnabled(false);
    Upload1->setVisible(false);
    Download1 = menuItem(File1, "Download1", QStringLiteral("&Download"));
    Download1->setEnabled(false);
    Download1->setVisible(false);
    File1->addSeparator()->setObjectName(QStringLiteral("N2"));
    firmupdate = menuItem(File1, "firmupdate", QStringLiteral("Firmware Upgrade"));
    firmupdate->setVisible(false);
    File1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Exit1 = menuItem(File1, "Exit1", QStringLiteral("&Exit"));

    Action1 = addMenu("Action1", QStringLiteral("&Action"));
    Action1->menuAction()->setVisible(false);
    btnOnLine = menuItem(Action1, "btnOnLine", QStringLiteral("&OnLine"));

    View = addMenu("View", QStringLiteral("&View"));
    StartusBar1 = menuItem(View, "StartusBar1", QStringLiteral("&Startus Bar"));
    StartusBar1->setCheckable(true);
    StartusBar1->setChecked(true);
    ToolBar2 = menuItem(View, "ToolBar2", QStringLiteral("&Tool Bar"));
    ToolBar2->setCheckable(true);
    ToolBar2->setChecked(true);

    Help1 = addMenu("Help1", QStringLiteral("&Help"));
    About1 = menuItem(Help1, "About1", QStringLiteral("&About System"));

    Remote1 = addMenu("Remote1", QStringLiteral("Connect"));
    config1 = menuItem(Remote1, "config1", QStringLiteral("config"));
    // "config" reconnects to the same unit after the first connection; this one always
    // opens the dialog, so another unit can be reached without restarting the program.
    connectOther = menuItem(Remote1, "connectOther", QStringLiteral("Connect to another unit..."));
    ChannelModify1 = menuItem(Remote1, "ChannelModify1", QStringLiteral("ChannelModify"));
    ChannelModify1->setVisible(false);

    connect(New2, &QAction::triggered, this, &TFrmain::showNewUnit);
    connect(Exit1, &QAction::triggered, this, [this] { close(); });
    connect(btnOnLine, &QAction::triggered, this, &TFrmain::bnOnLineClick);
    connect(StartusBar1, &QAction::triggered, this, [this] {
        const bool show = !statusBar()->isVisible();
        statusBar()->setVisible(show);
        StartusBar1->setChecked(show);
    });
    connect(ToolBar2, &QAction::triggered, this, [this] {
        const bool show = !ToolBar1->isVisible();
        ToolBar1->setVisible(show);
        ToolBar2->setChecked(show);
    });
    connect(About1, &QAction::triggered, this, &TFrmain::showAbout);
    connect(config1, &QAction::triggered, this, &TFrmain::config1Click);
    connect(connectOther, &QAction::triggered, this, [this] { Fremote->showDialog(); });
    connect(ChannelModify1, &QAction::triggered, this, &TFrmain::showChannelModify);
}

void TFrmain::buildToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("Tools"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFixedHeight(25 + 4);
    ToolBar1->setIconSize(QSize(21, 21));

    auto button = [this](const char* name, const QString& accessible, const QIcon& icon) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(accessible);
        b->setToolTip(accessible);
        b->setIcon(icon);
        b->setFixedSize(25, 25);
        b->setAutoRaise(true);
        ToolBar1->addWidget(b);
        return b;
    };
    QStyle* st = style();
    bnNew = button("bnNew", QStringLiteral("New unit"), st->standardIcon(QStyle::SP_FileIcon));
    bnSave = button("bnSave", QStringLiteral("Save preset to file"),
                    st->standardIcon(QStyle::SP_DialogSaveButton));
    bnSave->setEnabled(false);
    bnOpen = button("bnOpen", QStringLiteral("Open preset file"),
                    st->standardIcon(QStyle::SP_DialogOpenButton));
    bnOpen->setEnabled(false);
    bnOnLine = button("bnOnLine", QStringLiteral("On line"), linkGlyph(0));
    bnOnLine->setEnabled(false);
    bnOption = button("bnOption", QStringLiteral("About"),
                      st->standardIcon(QStyle::SP_MessageBoxInformation));

    connect(bnNew, &QToolButton::clicked, this, &TFrmain::showNewUnit);
    connect(bnOnLine, &QToolButton::clicked, this, &TFrmain::bnOnLineClick);
    connect(bnOption, &QToolButton::clicked, this, &TFrmain::showAbout);
}

// A fixed panel's width: its nominal width, or more where this system's font needs it to show
// each of the texts the panel takes whole.
int TFrmain::panelWidth(QLabel* label, int panel) {
    QStringList texts;
    if (panel == 0) texts << offlineNotice();
    if (panel == 3)
        texts << QStringLiteral("OnLine") << QStringLiteral("OffLine")
              << QStringLiteral("Waiting.....");
    int width = panelWidths[panel];
    const QMargins m = label->contentsMargins();
    // Frame, margins, and the indent a framed label keeps from its edge.
    const int around = 2 * label->frameWidth() + m.left() + m.right() + 2 * label->margin() +
                       label->fontMetrics().averageCharWidth();
    for (const QString& text : texts)
        width = std::max(width, label->fontMetrics().horizontalAdvance(text) + around);
    return width;
}

void TFrmain::buildStatusBar() {
    QStatusBar* stBar = statusBar();
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    stBar->setAutoFillBackground(true);
    // Panels 0 to 3 as the unit's editor has them; panel 4 tells what the link is doing or
    // why it went down. A panel's accessible name is its text (assistive technology reads
    // "OnLine", not the panel's number); the description says which panel it is.
    static const char* const roles[] = {"Notice", "Progress", "", "Link state", "Link status"};
    for (int i = 0; i < int(panels.size()); ++i) {
        auto* label = new QLabel(stBar);
        label->setObjectName(QStringLiteral("stBarPanel") + QString::number(i));
        label->setAccessibleDescription(QString::fromLatin1(roles[i]));
        label->setFrameShape(QFrame::StyledPanel);
        if (i < 4) {
            label->setFixedWidth(panelWidth(label, i));
            stBar->addWidget(label);
        } else {
            label->setMinimumWidth(1);
            stBar->addWidget(label, 1);
        }
        panels[static_cast<size_t>(i)] = label;
    }
    // The progress bar sits in panel 1.
    progress = new QProgressBar(panels[1]);
    progress->setObjectName(QStringLiteral("ProgressBar1"));
    progress->setAccessibleName(QStringLiteral("Progress"));
    progress->setGeometry(300, 3, 200, 20);
    progress->setRange(0, 10);
    progress->setValue(0);
    progress->setTextVisible(false);
    progress->hide();
    QPalette pal = stBar->palette();
    pal.setColor(QPalette::Window, buttonFace());
    stBar->setPalette(pal);
}

// The note centred in the work area: it tells a newcomer that no unit is connected, opens
// the connection dialog, and names the emulator for trying the editor without hardware.
void TFrmain::buildStartNote(QWidget* workspace) {
    auto* centre = new QGridLayout(workspace);
    note = new QFrame(workspace);
    note->setObjectName(QStringLiteral("startNote"));
    static_cast<QFrame*>(note)->setFrameShape(QFrame::StyledPanel);
    note->setAutoFillBackground(true);
    note->setPalette(QApplication::palette());
    auto* column = new QVBoxLayout(note);
    column->setContentsMargins(24, 18, 24, 18);
    column->setSpacing(10);
    auto* heading = new QLabel(notConnectedText(), note);
    heading->setObjectName(QStringLiteral("startNoteText"));
    QFont big = heading->font();
    big.setPixelSize(18);
    big.setBold(true);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);
    noteConnect = new QPushButton(QStringLiteral("Connect\u2026"), note);
    noteConnect->setObjectName(QStringLiteral("btnStartConnect"));
    noteConnect->setAccessibleName(QStringLiteral("Connect\u2026 to a unit"));
    noteConnect->setDefault(true);
    auto* hint = new QLabel(
        QStringLiteral("No hardware at hand? zendrio-sim plays a unit on this computer "
                       "(127.0.0.1, port 5000), so the editor can be tried without one."),
        note);
    hint->setObjectName(QStringLiteral("startNoteHint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFixedWidth(360);
    column->addWidget(heading);
    column->addWidget(noteConnect, 0, Qt::AlignHCenter);
    column->addWidget(hint);
    centre->addWidget(note, 0, 0, Qt::AlignCenter);
    connect(noteConnect, &QPushButton::clicked, this, [this] { Fremote->showDialog(); });
}

void TFrmain::createWindows() {
    // The progress windows stand on their own: they stay usable (Cancel) while the main
    // window is disabled during a transfer. The destructor deletes them.
    fmProcess = new TransferProgressWindow(TransferProgressWindow::Purpose::Recall);
    formupdown = new TransferProgressWindow(TransferProgressWindow::Purpose::AllPresets);
    QZM418Device = new TQZM418Device(this);
    fmXover418Form = new TfmXover418Form(this);
    NewUnit = new TNewUnit(this);
    fmStroreName = new TfmStroreName(this);
    DevChMSGForm = new TDevChMSGForm(this);
    fmSingleProcess = new TransferProgressWindow(TransferProgressWindow::Purpose::SinglePreset);
    remote = std::make_unique<UnitRemoteLink>(session, [this] { LowerOverviewWindow(); });
    Fremote = new TFremote(*remote, *settings, this);
    Fremote->clearConnectDialogShown();

    TQZM418Device::Hooks hooks;
    hooks.socketOpen = [this] { return session.isConnected(); };
    hooks.unitNumber = [this] { return session.currentUnit; };
    hooks.closeDevice = [this] { CloseDevice(); };
    hooks.closeEditor = [this] { fmXover418Form->close(); };
    hooks.afterClose = [this] {
        bnNew->setEnabled(true);
        config1->setEnabled(true);
        connectOther->setEnabled(true);
    };
    hooks.addLog = [this](const QString& line) { AddLog(line); };
    QZM418Device->setHooks(std::move(hooks));
    QZM418Device->setModel(&unit.model());
    fmXover418Form->setModel(&unit.model());
    QZM418Device->setEditor(fmXover418Form);
    fmXover418Form->setLink(&session);
    TfmXover418Form::Hooks editorHooks;
    editorHooks.requestMeters = [this] { unit.replies().RequestMeters(); };
    editorHooks.paintRouting = [this] { QZM418Device->PaintRouting(); };
    editorHooks.unitAddress = [this] { return session.linkAddress(); };
    // Why a change was refused, and whether a large rise may go.
    editorHooks.showMessage = [this](const QString& text) {
        if (showMessage) showMessage(text);
    };
    editorHooks.confirm = [this](const QString& question) {
        return !askQuestion || askQuestion(question);
    };
    // Only the main window's own menu, toolbar and work area take no input while the editor
    // is active: disabling the whole window would disable the editor and the overview too,
    // which are its child windows.
    editorHooks.setMainEnabled = [this](bool enabled) {
        menuBar()->setEnabled(enabled);
        ToolBar1->setEnabled(enabled);
        if (centralWidget() != nullptr) centralWidget()->setEnabled(enabled);
    };
    fmXover418Form->setHooks(std::move(editorHooks));
    fmStroreName->setEditor(fmXover418Form);
    fmXover418Form->strip->setStoreDialog(fmStroreName);
    PresetStrip::Hooks stripHooks;
    stripHooks.applyToEditor = [this] { QZM418Device->ApplyToEditor(); };
    stripHooks.writeCurrentPreset = [this](const QString& text) {
        QZM418Device->WriteCurrentPreset(text);
    };
    stripHooks.showMessage = [this](const QString& text) {
        if (showMessage) showMessage(text);
    };
    fmXover418Form->strip->setHooks(std::move(stripHooks));
    // Store and recall go to the unit only through its owner's preset transfers.
    fmXover418Form->strip->setTransfers(&unit.transfers());
    QZM418Device->setStoreNameDialog(fmStroreName);

    NewUnit->setWindowModality(Qt::WindowModal);
    connect(NewUnit, &TNewUnit::unitChosen, this, &TFrmain::newUnitChosen);
    connect(NewUnit, &TNewUnit::closed, this, [this] {
        setEnabled(true);
        File1->setEnabled(true);
        New2->setEnabled(true);
        bnNew->setEnabled(true);
    });
}

// The editor's undo history, A/B compare and channel links, over the unit's one edit path:
// the "Edit" menu and its keys work in this window too, and a cleared history is said in the
// status line.
void TFrmain::wireEditing() {
    fmXover418Form->setEdits(&unit.edits());
    recorder = new EditRecorder(
        unit.model(),
        [this](const std::vector<SettingChange>& changes) {
            return unit.edits().apply(changes, UnitEdits::Routing::Page,
                                      fmXover418Form->canSend());
        },
        this);
    // A switch waits for each of its commands to go out, so that a link that drops part of the
    // way tells how far it got; editing waits meanwhile.
    recorder->applySwitch = [this](const std::vector<SettingChange>& changes,
                                   std::function<void(int)> done) {
        UnitEdits::ApplyOptions options;
        options.send = fmXover418Form->canSend();
        QPointer<QWidget> focused = QApplication::focusWidget();
        const bool enabled = fmXover418Form->isEnabled();
        fmXover418Form->setEnabled(false);
        unit.edits().applyInTurn(changes, options,
                                 [this, focused, enabled, done = std::move(done)](int whole) {
                                     fmXover418Form->setEnabled(enabled);
                                     if (focused) focused->setFocus();
                                     done(whole);
                                 });
    };
    // Undo, redo, a switch and a copy wait while a preset transfer owns the link.
    recorder->mayApply = [this] { return transfers().running() == PresetTransfers::Kind::None; };
    recorder->Follow(unit.edits());
    connect(&transfers(), &PresetTransfers::finished, recorder,
            [this](PresetTransfers::Kind kind, PresetTransfers::Outcome outcome) {
                recorder->TransferFinished(kind, outcome);
            });
    // The history and A/B belong to the unit they were made on: a fill from any other unit,
    // or from the same one whose settings changed while the link was down, starts them
    // afresh. While the link comes up they wait.
    connect(&session, &DeviceSession::connectSequenceStarted, recorder,
            [this] { recorder->LinkStarting(); });
    connect(this, &TFrmain::onlineLookShown, recorder, [this](bool online) {
        if (!online) recorder->LinkDown();
    });
    connect(&unit, &UnitOwner::stateLoaded, recorder, [this] {
        recorder->UnitFilled(EditRecorder::Unit{session.linkAddress(), session.currentUnit});
    });
    // A history cleared while the link comes up is said with the online look.
    connect(recorder, &EditRecorder::historyCleared, this, [this](const QString& message) {
        if (session.isOnline)
            setPanel(4, message);
        else
            clearedWhileConnecting = message;
    });
    connect(recorder, &EditRecorder::switchCutShort, this,
            [this](const QString& message) { setPanel(4, message); });
    editCommands = new EditCommands(*fmXover418Form, *recorder);
    editCommands->showMessage = [this](const QString& text) {
        if (showMessage) showMessage(text);
    };
    QMenu* edit = editCommands->actions().MakeMenu(this);
    edit->menuAction()->setObjectName(QStringLiteral("menuEditMenu"));
    menuBar()->insertMenu(Action1->menuAction(), edit);
    editCommands->actions().AddTo(this);
    connect(&unit, &UnitOwner::stateLoaded, editCommands, &EditCommands::LoadLinks);
}

void TFrmain::wireSession() {
    connect(&session, &DeviceSession::onlineStateRequested, this, &TFrmain::ShowOnlineState);
    // The dialog's Connect button works only while the link is down, so the command that
    // opens it is enabled when "config" is.
    connect(&session, &DeviceSession::configEnabledChanged, this, [this](bool enabled) {
        config1->setEnabled(enabled);
        connectOther->setEnabled(enabled);
    });
    connect(&session, &DeviceSession::logLine, this, &TFrmain::AddLog);
    connect(&session, &DeviceSession::connectedStep, Fremote, &TFremote::OnConnected);
    connect(&session, &DeviceSession::socketDisconnected, this, [this](bool closeOverview) {
        Fremote->RefreshState();
        if (closeOverview) QZM418Device->close();
    });
    connect(&session, &DeviceSession::socketError, Fremote, &TFremote::OnSocketError);
    connect(&session, &DeviceSession::newEnabledChanged, bnNew, &QToolButton::setEnabled);
    connect(&session, &DeviceSession::connectProgress, this, &TFrmain::showConnecting);
    connect(&session, &DeviceSession::offlineReason, this, &TFrmain::showOfflineReason);

    // The replies fill the unit owner's model; the windows show what they bring.
    connect(&unit, &UnitOwner::metersReceived, fmXover418Form, &TfmXover418Form::UpdateMeters);
    connect(&unit, &UnitOwner::deviceOnline, this, &TFrmain::ShowDeviceOnline);
    connect(&unit, &UnitOwner::stateLoaded, this, [this] { QZM418Device->ApplyToEditor(); });
    TransferFlows::Windows windows;
    windows.main = this;
    windows.overview = QZM418Device;
    windows.editor = fmXover418Form;
    windows.recall = fmProcess;
    windows.upDown = formupdown;
    windows.singleFile = fmSingleProcess;
    windows.showMessage = [this](const QString& text) {
        if (showMessage) showMessage(text);
    };
    flows = new TransferFlows(unit, std::move(windows), this);
    compare = new SettingsCompare(*this);
    connect(CompareFile, &QAction::triggered, compare, &SettingsCompare::CompareWithFile);
    connect(Open, &QAction::triggered, flows, &TransferFlows::OpenSingleFile);
    connect(bnOpen, &QToolButton::clicked, flows, &TransferFlows::OpenSingleFile);
    connect(Save, &QAction::triggered, flows, &TransferFlows::SaveSingleFile);
    connect(bnSave, &QToolButton::clicked, flows, &TransferFlows::SaveSingleFile);
    connect(Upload1, &QAction::triggered, flows, &TransferFlows::Upload1Click);
    connect(Download1, &QAction::triggered, flows, &TransferFlows::Download1Click);
}

// The "Loudspeakers" menu of the main window and the editor, the panic mute on the toolbar,
// in the editor and on the overview's keys, and what the status line says of the protection.
void TFrmain::wireProtection() {
    ProtectionCommands::Hooks hooks;
    hooks.showMessage = [this](const QString& text) {
        if (showMessage) showMessage(text);
    };
    hooks.status = [this] { return panelText(4); };
    hooks.setStatus = [this](const QString& text) { setPanel(4, text); };
    hooks.configuredAddress = [this] {
        const ConnectionSettings::Stored stored = ConnectionSettings::ReadFile(settings->filePath());
        bool ok = false;
        const uint port = stored.port.toUInt(&ok);
        if (stored.address.isEmpty() || !ok || port == 0 || port > 65535) return QString();
        return stored.address + QLatin1Char(':') + QString::number(port);
    };
    protection = new ProtectionCommands(unit, *QZM418Device, *fmXover418Form, std::move(hooks),
                                        this);
    QMenu* menu = protection->MakeMenu(this);
    menu->menuAction()->setObjectName(QStringLiteral("menuLoudspeakersMenu"));
    menuBar()->insertMenu(Help1->menuAction(), menu);
    editCommands->editorMenuBar()->addMenu(protection->MakeMenu(editCommands->editorMenuBar()));
    for (QWidget* window : {static_cast<QWidget*>(this), static_cast<QWidget*>(fmXover418Form),
                            static_cast<QWidget*>(QZM418Device)})
        protection->AddTo(window);
    ToolBar1->addSeparator();
    ToolBar1->addAction(protection->muteAllAction());
    if (auto* panic = qobject_cast<QToolButton*>(
            ToolBar1->widgetForAction(protection->muteAllAction()))) {
        panic->setObjectName(QStringLiteral("bnMuteAll"));
        panic->setAccessibleName(protection->muteAllAction()->text());
        panic->setToolButtonStyle(Qt::ToolButtonTextOnly);
        panic->setFixedHeight(25);
    }
    connect(this, &TFrmain::onlineLookShown, protection, &ProtectionCommands::LinkShown);
}

// --- log and status bar ----------------------------------------------------------------

void TFrmain::AddLog(const QString& line) {
    mm->appendPlainText(line);
    if (mm->document()->blockCount() >= LogLimit) mm->clear();
}

QStringList TFrmain::logLines() const {
    const QString text = mm->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TFrmain::setPanel(int panel, const QString& text) {
    QLabel* label = panels[static_cast<size_t>(panel)];
    label->setText(text);
    // The link state panel is narrow: its tooltip carries the whole story.
    if (panel == 4) {
        label->setToolTip(text);
        panels[3]->setToolTip(text);
    }
}

QString TFrmain::panelText(int panel) const {
    return panels[static_cast<size_t>(panel)]->text();
}

void TFrmain::showConnecting(int done, int steps, const QString& text) {
    setPanel(3, QStringLiteral("Waiting....."));
    setPanel(4, text);
    progress->setRange(0, steps);
    progress->setValue(done);
    progress->show();
}

void TFrmain::showOfflineReason(const QString& reason) {
    // The state panel keeps its own texts; a sequence cut short no longer reads "Waiting".
    if (!session.isOnline) setPanel(3, QStringLiteral("OffLine"));
    progress->hide();
    progress->setValue(0);
    setPanel(4, reason);
    AddLog(reason);
}

QColor TFrmain::statusBarColour() const {
    return statusBar()->palette().color(QPalette::Window);
}

// --- online and offline looks ----------------------------------------------------------

void TFrmain::ShowOnlineState(int state) {
    bnOnLine->setIcon(linkGlyph(state));
    QZM418Device->setOnlinePicture(state == 1);
    session.presetTransferActive = false;
    QPalette pal = statusBar()->palette();
    const bool online = state == 1;
    pal.setColor(QPalette::Window, online ? QColor(Qt::red) : buttonFace());
    statusBar()->setPalette(pal);
    if (online) {
        setPanel(3, QStringLiteral("OnLine"));
        QString line = QStringLiteral("On line with the unit at ") + session.linkAddress();
        if (!clearedWhileConnecting.isEmpty())
            line += QStringLiteral(". ") + clearedWhileConnecting;
        clearedWhileConnecting.clear();
        setPanel(4, line);
    } else {
        if (onlineProgressRunning) { // the run before the online look ends unfinished
            ++onlineProgressRun;
            onlineProgressRunning = false;
            progress->hide();
            progress->setValue(0);
        }
        setPanel(3, QStringLiteral("OffLine"));
        setPanel(0, offlineNotice());
        clearedWhileConnecting.clear();
        fmXover418Form->firstFillPending = true;
    }
    session.isOnline = online;
    note->setVisible(!online);
    btnOnLine->setText(online ? QStringLiteral("OffLine") : QStringLiteral("OnLine"));
    Upload1->setVisible(online);
    Download1->setVisible(online);
    Open->setEnabled(online);
    Save->setEnabled(online);
    bnOpen->setEnabled(online);
    bnSave->setEnabled(online);
    emit onlineLookShown(online);
}

// Shows the device overview if it is hidden. The first time it is placed inside the main
// window's work area, so it never covers the menus, with or without a window manager.
void TFrmain::showOverview() {
    if (QZM418Device->isVisible()) return;
    if (!overviewPlaced) {
        const QWidget* area = centralWidget() ? centralWidget() : this;
        QZM418Device->move(area->mapToGlobal(QPoint(40, 40)));
        overviewPlaced = true;
    }
    QZM418Device->show();
}

void TFrmain::ShowDeviceOnline(int unit) {
    Download1->setEnabled(true);
    Upload1->setEnabled(true);
    setPanel(3, QStringLiteral("OffLine"));
    if (unit <= 0) return;
    const QString n = QString::number(unit);
    QZM418Device->setWindowTitle(QStringLiteral("<") + n + QStringLiteral(">Device ") + n);
    showOverview();
    setPanel(3, QStringLiteral("Waiting....."));
    progress->setRange(0, OnlineProgressSteps);
    progress->setValue(0);
    progress->show();
    onlineProgressRunning = true;
    stepOnlineProgress(++onlineProgressRun, 0);
}

// The bar fills in ten steps of 15 ms on timers, the window live meanwhile, and then the
// online look is shown. Going off line before it is full ends the run without that look.
void TFrmain::stepOnlineProgress(quint64 run, int step) {
    if (run != onlineProgressRun) return;
    if (step < OnlineProgressSteps) {
        Clock::instance().schedule(OnlineProgressStepMs, this, [this, run, step] {
            if (run != onlineProgressRun) return;
            progress->setValue(progress->value() + 1);
            stepOnlineProgress(run, step + 1);
        });
        return;
    }
    onlineProgressRunning = false;
    progress->hide();
    progress->setValue(0);
    ShowOnlineState(1);
}

void TFrmain::CloseDevice() {
    if (session.isConnected())
        session.reportOffline(
            QStringLiteral("The device window was closed; the unit at %1 was released")
                .arg(session.linkAddress()));
    session.SuspendPolling();
    session.DisableReception();
    session.GoOffline();
    ShowOnlineState(0);
    setEnabled(true);
    File1->setEnabled(true);
    New2->setEnabled(false);
    bnNew->setEnabled(false);
    bnOpen->setEnabled(false);
    bnSave->setEnabled(false);
    Open->setEnabled(false);
    Save->setEnabled(false);
    btnOnLine->setVisible(true);
    btnOnLine->setText(QStringLiteral("OnLine"));
    bnOnLine->setEnabled(true);
    Upload1->setVisible(false);
    Download1->setVisible(false);
    progress->setValue(0);
}

void TFrmain::bnOnLineClick() {
    if (session.isOnline) {
        // Off line by the button: the socket stays open and the unit number is kept.
        session.reportOffline(QStringLiteral("Taken off line with the OnLine command; the link "
                                             "to the unit at %1 stays open")
                                  .arg(session.linkAddress()));
        session.lastUnit = session.currentUnit;
        session.SuspendPolling();
        session.DisableReception();
        session.WaitMs(100);
        // Hidden without the close question: that question belongs to closing the unit.
        if (QZM418Device->isVisible()) QZM418Device->hide();
        bnOnLine->setEnabled(true);
        setEnabled(true);
        ShowOnlineState(0);
        return;
    }
    if (session.lastUnit < 1) {
        showMessage(QStringLiteral("You Should First Connect the"));
        return;
    }
    session.DisableReception();
    session.EnableReception();
    session.SuspendPolling();
    session.currentUnit = session.lastUnit;
    // The editor's pause and resume of device traffic.
    session.SuspendPolling();
    session.DisableReception();
    session.ResumePolling();
    session.EnableReception();
    session.startConnectSequence(static_cast<uint8_t>(session.lastUnit));
}

void TFrmain::config1Click() {
    Fremote->config1Click();
}

void TFrmain::LowerOverviewWindow() {
    if (QZM418Device->isVisible()) QZM418Device->lower();
}

// --- other commands --------------------------------------------------------------------

void TFrmain::showNewUnit() {
    if (NewUnit->isVisible()) return;
    NewUnit->show();
}

void TFrmain::newUnitChosen(const QString& name, int number) {
    bnNew->setEnabled(false);
    New2->setEnabled(false);
    bnOpen->setEnabled(true);
    bnSave->setEnabled(true);
    Open->setEnabled(true);
    Save->setEnabled(true);
    Upload1->setVisible(true);
    Download1->setVisible(true);
    QZM418Device->setWindowTitle(TNewUnit::OverviewCaption(number, name));
    if (session.currentUnit > 0) {
        session.lastUnit = number;
        session.currentUnit = number;
    } else {
        New2->setEnabled(false);
        Save->setEnabled(false);
        Open->setEnabled(false);
    }
    showOverview();
    btnOnLine->setEnabled(true);
}

void TFrmain::showChannelModify() {
    auto source = [this](int channel) {
        return QZM418Device->hasModel() ? QZM418Device->model().GetChannelName(channel) : QString();
    };
    auto sink = [this](int channel, const QString& name) {
        if (channel == 0)
            fmXover418Form->SetInputAName(name);
        else if (channel == 1)
            fmXover418Form->SetInputBName(name);
        else
            fmXover418Form->SetOutputName(channel - 2, name);
    };
    TChannelMod dialog(source, sink, this);
    dialog.exec();
}

void TFrmain::showAbout() {
    TfmAbout box(mainCaption(), this);
    box.exec();
}

// --- start, sleep and end --------------------------------------------------------------

void TFrmain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (firstShow) {
        firstShow = false;
        toms.stop();
        session.rxWatchdog = DeviceSession::WatchdogDisarmed;
    }
}

void TFrmain::systemResumed() {
    if (session.isConnected())
        session.reportOffline(
            QStringLiteral("The computer resumed from sleep; the link to the unit at %1 was closed")
                .arg(session.linkAddress()));
    session.GoOffline();
}

bool TFrmain::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#ifdef Q_OS_WIN
    const auto* msg = static_cast<const MSG*>(message);
    if (eventType == "windows_generic_MSG" && msg->message == WM_POWERBROADCAST &&
        msg->wParam == PBT_APMRESUMEAUTOMATIC)
        systemResumed();
#endif
    return QMainWindow::nativeEvent(eventType, message, result);
}

void TFrmain::shutdown() {
    if (shutDown) return;
    shutDown = true;
    // The release goes out at once (what waited is dropped) and is handed to the system before
    // the program goes on ending, without waiting for its pause in an event loop of its own;
    // the link closes after the pause, or with the program.
    session.GoOffline();
    session.msock.flush();
    session.SuspendPolling();
    session.TimerPolling.stop();
    fmXover418Form->setModel(nullptr);
    QZM418Device->setModel(nullptr);
    unit.FreeModel();
}

void TFrmain::closeEvent(QCloseEvent* event) {
    // The close box takes the same orderly path as "&Exit": this program ends, and only it.
    shutdown();
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isWindow()) w->hide();
    event->accept();
}
