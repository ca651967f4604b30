#pragma once

#include "FilterText.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The report of a filter-text import, shown before anything is applied: one line per filter
// (what the unit gets and the largest difference), then the summary. "Apply" is offered only
// for a plan that may be applied; when the whole import is refused but the filters that fit
// could be taken, "Import the filters that fit" plans again with a partial import and shows
// the new report. A text with filters for several channels (Equalizer APO "Channel:"
// sections) shows a choice of the text's channel; each choice plans again. The dialog changes
// nothing itself: its owner applies plan() on Accepted.
class EqImportDialog : public QDialog {
  public:
    // planFor(options) plans the text onto the channel.
    EqImportDialog(const QString& fileName, const QString& channelWords,
                   std::function<FilterPlan(const FilterText::Options&)> planFor,
                   QWidget* parent = nullptr);

    const FilterPlan& plan() const { return current; }
    bool partialImport() const { return options.allowPartial; }

    QPlainTextEdit* reportBox() const { return report; }
    QPushButton* applyButton() const { return apply; }
    QPushButton* cancelButton() const { return cancel; }
    QPushButton* partialButton() const { return fit; }
    // The choice of the text's channel; hidden when the text has one section only.
    QComboBox* fileChannelBox() const { return fileChannels; }

    // The partial import: plans again with allowPartial and shows the new report.
    void importWhatFits();
    // Takes the filters of the text's channel name ("" for none chosen) and shows the report.
    void chooseFileChannel(const QString& name);

  private:
    void replan();

    std::function<FilterPlan(const FilterText::Options&)> planFor;
    FilterText::Options options;
    QString subject; // "<file> into <channel>"
    FilterPlan current;
    QLabel* heading = nullptr;
    QComboBox* fileChannels = nullptr;
    QPlainTextEdit* report = nullptr;
    QPushButton* apply = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* fit = nullptr;
};
