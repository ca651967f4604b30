/*
 * Implements a dialog of eight name boxes: inputs A and B, then outputs 1 to 6. The boxes are
 * filled from a name source each time the dialog is shown and written back to a name sink on
 * Modify. An event filter on each box drops any printable key that is not an ASCII letter or
 * digit, and each box takes at most eight characters. Modify leaves the dialog open; Exit closes
 * it.
 */
#include "Fchannelmodify.h"

#include "UnitWords.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kNameLength = 8;

struct NameBox {
    const char* objectName;
    const char* initial;
};

// Channels 0 to 7: input A, input B, outputs 1 to 6.
constexpr std::array<NameBox, 8> kBoxes{{
    {"edinputA", "InputA"},
    {"edinputB", "InputB"},
    {"edoput1", "OutPut1"},
    {"edoput2", "OutPut2"},
    {"edoput3", "OutPut3"},
    {"edoput4", "OutPut4"},
    {"edoput5", "OutPut5"},
    {"edoput6", "OutPut6"},
}};

// The test works on UTF-16 code units, so accented letters and other non-ASCII letters are
// refused.
bool asciiLetterOrDigit(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

} // namespace

TChannelMod::TChannelMod(NameSource source, NameSink sink, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_source(std::move(source)), m_sink(std::move(sink)) {
    setObjectName(QStringLiteral("ChannelMod"));
    setWindowTitle(QStringLiteral("ChannelMod"));
    setFixedSize(378, 305);

    groupBox = new QGroupBox(QStringLiteral("Enter the name for your channel"), this);
    groupBox->setObjectName(QStringLiteral("GroupBox1"));
    groupBox->setGeometry(10, 8, 358, 240);

    auto* inLabel = new QLabel(QStringLiteral("In Channel"), groupBox);
    inLabel->setObjectName(QStringLiteral("Label1"));
    inLabel->setGeometry(14, 24, 200, 20);
    auto* outLabel = new QLabel(QStringLiteral("Out Channel"), groupBox);
    outLabel->setObjectName(QStringLiteral("Label2"));
    outLabel->setGeometry(14, 90, 200, 20);

    QFont nameFont = font();
    nameFont.setPixelSize(16);
    QPalette namePalette = palette();
    namePalette.setColor(QPalette::Base, Qt::black);
    namePalette.setColor(QPalette::Text, Qt::red);
    // Each box gets its own copy of the 16-pixel font and the red-on-black palette.
    for (size_t ch = 0; ch < m_edits.size(); ++ch) {
        auto* edit = new QLineEdit(QString::fromLatin1(kBoxes[ch].initial), groupBox);
        edit->setObjectName(QString::fromLatin1(kBoxes[ch].objectName));
        edit->setAccessibleName(UnitWords::ChannelWords(int(ch)) + QStringLiteral(" name"));
        edit->setMaxLength(kNameLength);
        edit->setFont(nameFont);
        edit->setPalette(namePalette);
        // Inputs on one row under "In Channel", outputs in two rows of three below.
        const int col = ch < 2 ? static_cast<int>(ch) : static_cast<int>((ch - 2) % 3);
        const int row = ch < 2 ? 0 : 1 + static_cast<int>((ch - 2) / 3);
        const int top = row == 0 ? 48 : 114 + (row - 1) * 40;
        edit->setGeometry(14 + col * 112, top, 104, 28);
        // The dialog itself filters this box's key presses in eventFilter.
        edit->installEventFilter(this);
        m_edits[ch] = edit;
    }
    inLabel->setBuddy(m_edits[0]);
    outLabel->setBuddy(m_edits[2]);

    btnmodify = new QPushButton(QStringLiteral("Modify"), this);
    btnmodify->setObjectName(QStringLiteral("btnmodify"));
    btnmodify->setAccessibleName(QStringLiteral("Modify"));
    btnmodify->setGeometry(90, 260, 90, 30);
    btnmodify->setAutoDefault(false);
    connect(btnmodify, &QPushButton::clicked, this, &TChannelMod::btnmodifyClick);

    btnexit = new QPushButton(QStringLiteral("Exit"), this);
    btnexit->setObjectName(QStringLiteral("btnexit"));
    btnexit->setAccessibleName(QStringLiteral("Exit"));
    btnexit->setGeometry(200, 260, 90, 30);
    btnexit->setAutoDefault(false);
    connect(btnexit, &QPushButton::clicked, this, &QDialog::close);
}

TChannelMod::~TChannelMod() = default;

void TChannelMod::showEvent(QShowEvent* event) {
    // Without a source the boxes keep their last text; with one, every show overwrites anything
    // typed but not yet sent.
    if (m_source)
        for (size_t ch = 0; ch < m_edits.size(); ++ch)
            m_edits[ch]->setText(m_source(static_cast<int>(ch)));
    QDialog::showEvent(event);
}

bool TChannelMod::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        std::find(m_edits.begin(), m_edits.end(), watched) != m_edits.end()) {
        // Letters A-Z, a-z and digits only; space, period and all punctuation are dropped.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys with empty or non-printable text, such as Backspace and the arrows, pass through;
        // returning true swallows a refused key before the box sees it.
        if (!text.isEmpty() && text.at(0).isPrint() && !asciiLetterOrDigit(text.at(0))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TChannelMod::btnmodifyClick() {
    // Every non-empty box is sent, changed or not, in channel order 0 to 7, after leading and
    // trailing spaces are trimmed.
    for (size_t ch = 0; ch < m_edits.size(); ++ch) {
        const QString name = m_edits[ch]->text().trimmed();
        // An emptied box leaves that channel's name as it is.
        if (!name.isEmpty() && m_sink) m_sink(static_cast<int>(ch), name);
    }
}
