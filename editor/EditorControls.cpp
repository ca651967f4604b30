/*
 * Builds the read-only boxes the editor pages share and works out control names: lastDigit reads a
 * channel digit from the end of an object name, makeValueBox and makeNameBox create centred
 * read-only line edits, and nameBoxName gives the object name of a channel's name box.
 */
#include "EditorControls.h"
#include "UnitWords.h"

#include <QLineEdit>
#include <QPalette>

namespace EditorControls {

// Only the last character counts, so "gOBed12" gives 2, not 12. A null control, an empty name or a
// name ending in a letter gives -1.
int lastDigit(const QObject* control) {
    if (control == nullptr) return -1;
    const QString name = control->objectName();
    if (name.isEmpty() || !name.back().isDigit()) return -1;
    return name.back().digitValue();
}

QLineEdit* makeValueBox(QWidget* parent, const QString& name, const QString& accessible,
                        int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    // A maxLength of zero or below keeps the line edit's own default limit.
    if (maxLength > 0) box->setMaxLength(maxLength);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, valueBoxColor());
    pal.setColor(QPalette::Text, Qt::black);
    box->setPalette(pal);
    return box;
}

QLineEdit* makeNameBox(QWidget* parent, const QString& name, int channel) {
    auto* box = new QLineEdit(UnitWords::DesignedChannelName(channel), parent);
    box->setObjectName(name);
    box->setAccessibleName(UnitWords::ChannelWords(channel) + QStringLiteral(" name"));
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    // NoFocus keeps the name box out of the Tab order.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace EditorControls

QString EditorControls::nameBoxName(const char* prefix, int channel) {
    const QString p = QLatin1String(prefix);
    if (channel == 0) return p + QStringLiteral("InAed");
    if (channel == 1) return p + QStringLiteral("InBed");
    // Channels 0 and 1 are the inputs. From channel 2 on the number is channel - 1, so prefix "d"
    // with channel 2 gives "dOBed1".
    return p + QStringLiteral("OBed%1").arg(channel - 1);
}
