#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

LRadioGroup::LRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), group(new QButtonGroup(this)) {
    setAccessibleName(caption.simplified());
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    columns = std::max(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // Read as it shows, then whose it is: "ms: Input Delay Units".
        b->setAccessibleName(items[i] + QStringLiteral(": ") + caption.simplified());
        group->addButton(b, i);
        buttons.push_back(b);
        grid->addWidget(b, i / columns, i % columns);
    }
    connect(group, &QButtonGroup::idClicked, this, [this] { emit clicked(); });
}

int LRadioGroup::itemIndex() const {
    return group->checkedId();
}

QRadioButton* LRadioGroup::button(int i) const {
    return i >= 0 && i < buttons.size() ? buttons[i] : nullptr;
}

void LRadioGroup::setItemIndex(int i) {
    if (QRadioButton* b = button(i)) {
        b->setChecked(true);
        return;
    }
    // No item: the group must stop being exclusive for a moment to clear its selection.
    group->setExclusive(false);
    for (QRadioButton* b : buttons)
        b->setChecked(false);
    group->setExclusive(true);
}
