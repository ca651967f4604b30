#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A captioned group of radio buttons laid out in columns, with one selected item index
// (-1 when none is selected). The operator choosing an item reports clicked(); setting the
// index from the program reports nothing.
class LRadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    LRadioGroup(const QString& caption, const QStringList& items, int columns,
                QWidget* parent = nullptr);

    int itemIndex() const;
    // Selects item i; any index outside the items selects none.
    void setItemIndex(int i);
    int count() const { return int(buttons.size()); }
    QRadioButton* button(int i) const;

  signals:
    void clicked();

  private:
    QButtonGroup* group;
    QList<QRadioButton*> buttons;
};
