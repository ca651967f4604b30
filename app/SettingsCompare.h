#pragma once

#include "UnitSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFrmain;

// File menu "Compare with file…": the differences between the unit (or, off line, the
// editor) and a chosen single-preset file or settings document, one line "PATH: unit | file"
// each, and on request the file's values applied as the editor applies a change: into the
// model, to the unit when one is on line, then into the editor.
class SettingsCompare : public QObject {
    Q_OBJECT
  public:
    explicit SettingsCompare(TFrmain& main);

    // Asks for a file and shows the differences in the comparison window.
    void CompareWithFile();
    // The file chooser; tests replace it. An empty name means the operator cancelled.
    std::function<QString(const QString& filter)> chooseFile;

    // The comparison window, made on first use.
    QDialog* window() const { return dialog; }

  private:
    void makeWindow();
    // Lists the differences between the model (the editor collected into it) and the file.
    void showDifferences();
    void applyFileValues();
    // What the comparison shows once the file's values have gone out (done of total).
    void fileValuesApplied(int done, int total);
    // One command of a changed value, bracketed and paced as the editor sends it.
    QString sideWords() const;

    TFrmain& main;
    QPointer<QDialog> dialog;
    QLabel* caption = nullptr;
    QPlainTextEdit* lines = nullptr;
    QPushButton* applyButton = nullptr;
    QString filePath;
    Settings fileSettings;
    QStringList fileNotes;
};
