#include "UpDown.h"

#include <QToolButton>

#include <algorithm>

LUpDown::LUpDown(QWidget* parent)
    : QWidget(parent), upButton(new QToolButton(this)), downButton(new QToolButton(this)) {
    for (QToolButton* b : {upButton, downButton}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
    }
    upButton->setArrowType(Qt::UpArrow);
    downButton->setArrowType(Qt::DownArrow);
    upButton->setAccessibleName(QStringLiteral("Up"));
    downButton->setAccessibleName(QStringLiteral("Down"));
    connect(upButton, &QToolButton::clicked, this, [this] { Step(true); });
    connect(downButton, &QToolButton::clicked, this, [this] { Step(false); });
}

void LUpDown::SetPosition(int p) {
    position = std::clamp(p, minimum, maximum);
}

void LUpDown::SetRange(int min, int max) {
    minimum = min;
    maximum = std::max(min, max);
    position = std::clamp(position, minimum, maximum);
}

void LUpDown::Step(bool up) {
    const int next = std::clamp(position + (up ? 1 : -1), minimum, maximum);
    if (Changing && !Changing(next)) return;
    position = next;
    emit Click(up);
}

void LUpDown::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    upButton->setGeometry(0, 0, width(), half);
    downButton->setGeometry(0, half, width(), height() - half);
}
