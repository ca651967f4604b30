#pragma once

#include "FilterText.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The report of a filter-text import, shown before anything is applied: one line per filter
// (what the unit gets and the largest difference), then the summary. "Apply" is offered only
// for a plan that may be applied; when the whole import is refused but the filters that fit
// could be taken, "Import the filters that fit" plans again with a partial import and shows
// the new report. The dialog changes nothing itself: its owner applies plan() on Accepted.
class EqImportDialog : public QDialog {
  public:
    // planFor(allowPartial) plans the text onto the channel.
    EqImportDialog(const QString& fileName, const QString& channelWords,
                   std::function<FilterPlan(bool allowPartial)> planFor, QWidget* parent = nullptr);

    const FilterPlan& plan() const { return current; }
    bool partialImport() const { return partial; }

    QPlainTextEdit* reportBox() const { return report; }
    QPushButton* applyButton() const { return apply; }
    QPushButton* cancelButton() const { return cancel; }
    QPushButton* partialButton() const { return fit; }

    // The partial import: plans again with allowPartial and shows the new report.
    void importWhatFits();

  private:
    void showPlan(const FilterPlan& plan);

    std::function<FilterPlan(bool)> planFor;
    QString subject; // "<file> into <channel>"
    FilterPlan current;
    bool partial = false;
    QLabel* heading = nullptr;
    QPlainTextEdit* report = nullptr;
    QPushButton* apply = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* fit = nullptr;
};
