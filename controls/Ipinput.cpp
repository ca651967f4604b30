/*
 * A dotted IPv4 entry built from four three-digit line edits inside a frame drawn as one edit box.
 * Typing runs through two paths. The frame filters each field's key presses: separators, arrows
 * and backspace move between fields, and other printable non-digits are dropped. The textEdited
 * handler caps a field at 255, moves on from a full field and signals addressEdited. SetAddress
 * and GetAddress convert dotted text to and from the fields; setText does not raise textEdited, so
 * SetAddress emits no addressEdited.
 */
#include "Ipinput.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>

namespace {

// Largest value a field holds; typed text above it is replaced, and SetAddress rejects any part
// above it.
constexpr int kFieldMax = 255;

// The number a field's text stands for, with leading zeros dropped; -1 when blank.
int fieldValue(const QString& text) {
    // toInt fails on empty text, so a blank field gives -1, while "007" gives 7.
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : -1;
}

} // namespace

TIPInput::TIPInput(int x, int y, int width, int height, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ipInput"));
    setAccessibleName(tr("Server address"));
    setGeometry(x, y, width, height);
    // Drawn like one edit box holding the four fields.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Window takes the Base colour so the frame behind the borderless fields fills like an edit
    // box's interior.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    auto* layout = new QHBoxLayout(this);
    const int fw = frameWidth();
    // Keeps the fields inside the drawn frame, with one spare pixel at the left and right ends.
    layout->setContentsMargins(fw + 1, fw, fw + 1, fw);
    layout->setSpacing(0);
    // One validator, owned by the frame, serves all four fields and rejects anything but zero to
    // three ASCII digits.
    const auto* validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot);
        }
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("ipField") + QString::number(i + 1));
        edit->setAccessibleName(tr("Server address field %1").arg(i + 1));
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(3);
        edit->setValidator(validator);
        // The frame sees each field's key presses before the field does; see eventFilter.
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, i, edit](const QString& text) {
            // A number above 255 is brought back to 255, as the platform's address field does.
            if (fieldValue(text) > kFieldMax) edit->setText(QString::number(kFieldMax));
            // Example: typing 300 becomes 255 through setText, which leaves the cursor at the end,
            // so the next field takes focus with its text selected and the next digit replaces it.
            if (edit->text().size() == 3 && edit->cursorPosition() == 3 && i < 3)
                focusField(i + 1, true);
            emit addressEdited();
        });
        layout->addWidget(edit, 1);
        m_fields[static_cast<size_t>(i)] = edit;
    }
    // Explicit order so Tab walks the fields left to right.
    for (size_t i = 1; i < m_fields.size(); ++i)
        setTabOrder(m_fields[i - 1], m_fields[i]);
    show();
}

TIPInput::~TIPInput() = default;

void TIPInput::SetAddress(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    std::array<int, 4> values{};
    // Exactly four dot-separated parts are needed: 1.2.3 or 1.2.3.4.5 blank every field.
    bool valid = parts.size() == 4;
    for (int i = 0; valid && i < 4; ++i) {
        const QString part = parts[i];
        bool ok = false;
        const int v = part.toInt(&ok);
        // Each part must be one to three characters, parse as 0..255 and carry no sign, so 256, +1
        // and empty parts fail; 010 passes and is shown as 10.
        valid = ok && !part.isEmpty() && part.size() <= 3 && v >= 0 && v <= kFieldMax &&
                !part.contains(QLatin1Char('+')) && !part.contains(QLatin1Char('-'));
        values[static_cast<size_t>(i)] = v;
    }
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(valid ? QString::number(values[i]) : QString());
}

QString TIPInput::GetAddress() const {
    QStringList parts;
    for (const QLineEdit* edit : m_fields)
        parts << QString::number(std::max(0, fieldValue(edit->text())));
    return parts.join(QLatin1Char('.'));
}

bool TIPInput::isBlank() const {
    for (const QLineEdit* edit : m_fields)
        if (!edit->text().isEmpty()) return false;
    return true;
}

int TIPInput::indexOf(QObject* watched) const {
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i] == watched) return static_cast<int>(i);
    return -1;
}

// i must be 0..3, because field() indexes with std::array::at, which throws for any other i.
void TIPInput::focusField(int i, bool selectAll) {
    QLineEdit* edit = field(i);
    edit->setFocus(Qt::OtherFocusReason);
    if (selectAll) edit->selectAll();
}

bool TIPInput::eventFilter(QObject* watched, QEvent* event) {
    const int i = indexOf(watched);
    // Only key presses on the four fields are handled here; everything else goes to QFrame.
    if (i < 0 || event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    QLineEdit* edit = field(i);
    switch (key->key()) {
    case Qt::Key_Period:
    case Qt::Key_Comma:
    case Qt::Key_Space:
        // A separator moves on to the next field when this one holds a number.
        if (i < 3 && !edit->text().isEmpty()) focusField(i + 1, true);
        // The separator is consumed even when focus stays, so it never reaches the field.
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Left:
        // Acts only at the very start with no selection; otherwise the key edits or moves inside
        // the field as usual. Backspace here only moves to the end of the previous field and
        // deletes nothing.
        if (i > 0 && edit->cursorPosition() == 0 && !edit->hasSelectedText()) {
            QLineEdit* prev = field(i - 1);
            focusField(i - 1, false);
            prev->setCursorPosition(prev->text().size());
            return true;
        }
        return false;
    case Qt::Key_Right:
        // At the end of a field, Right moves to the start of the next one.
        if (i < 3 && edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText()) {
            focusField(i + 1, false);
            field(i + 1)->setCursorPosition(0);
            return true;
        }
        return false;
    default:
        break;
    }
    // Any other printable key but a digit is discarded.
    const QString text = key->text();
    // Keys with empty or non-printable text, such as Delete, Home or control characters, and
    // single ASCII digits pass on to the field.
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128))
        return true;
    return false;
}
