#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;
class PresetTransfers;
class QWidget;
class SwitchPanel;
class TfmStroreName;
class TfmXover418Form;

// The strip below the pages: the current preset line, the 70 preset cells (F00..F09,
// U00..U59), and the "Bypass", "Recall" and "Store" switch panels.
//
// A cell click recalls or stores a preset while Recall or Store is on (at most one of them
// is); Bypass switches the whole unit's processing off and on and, while it is off, writes
// "Bypassed" on the eight channel plots every second.
class PresetStrip : public QObject {
    Q_OBJECT
  public:
    static constexpr int CellCount = 70;
    static constexpr int FactoryCells = 10;
    static constexpr int CellSize = 25;
    static constexpr int ScrollStep = 20;
    static constexpr int ScrollerWidth = 407;
    static constexpr int ScrollButtonWidth = 18;

    // What the strip and the store-name dialog need from the windows around the editor.
    struct Hooks {
        std::function<void()> applyToEditor;     // the overview's model → editor copy
        std::function<void(const QString&)> writeCurrentPreset; // the overview caption
        std::function<void(const QString&)> showMessage; // information box; tests record it
    };

    PresetStrip(TfmXover418Form& form, QWidget* panel);

    void setHooks(Hooks h);
    const Hooks& stripHooks() const { return hooks; }
    void setStoreDialog(TfmStroreName* dialog) { storeDialog = dialog; }
    // The preset transfers that recall and store presets on the unit (not owned): a recall
    // asks them for the preset, the name dialog stores through them. Unset, nothing is
    // recalled from or stored on a unit.
    void setTransfers(PresetTransfers* engine) { transfers_ = engine; }
    PresetTransfers* transfers() const { return transfers_; }
    TfmStroreName* storeNameDialog() const { return storeDialog; }

    // Cell colours: factory cells red, stored user presets lime, the rest button face.
    static QColor factoryColour() { return QColor(0xFF, 0x00, 0x00); }
    static QColor storedColour() { return QColor(0x00, 0xFF, 0x00); }
    static QColor buttonFace();

    QLabel* cell(int n) const;
    // Preset n holds data: a factory preset always, a user preset when the model marks it
    // stored (the cells' colours only show the marks).
    bool holdsPreset(int n) const;
    // What cell n holds, as assistive technology reads it: "stored" or "empty", and
    // ", current" for the preset the unit is on.
    QString cellState(int n) const;
    QColor cellColour(int n) const;
    void setCellColour(int n, const QColor& colour);

    // The current-preset line.
    QLineEdit* presetLine() const { return edPreset; }
    QString presetText() const;
    void setPresetText(const QString& text);

    SwitchPanel* storePanel() const { return bnStore; }
    SwitchPanel* recallPanel() const { return bnRecall; }
    SwitchPanel* bypassPanel() const { return bnByPass; }

    // The switch panels' handlers.
    void bnStoreClick();
    void bnRecallClick();
    void bnByPassClick();
    // A click on cell n (0..69).
    void stPreset9Click(int n);
    // One scroll step of the cell strip: forward moves towards U59.
    void PageScroller1Scroll(bool forward);
    int scrollPosition() const;

    // A value of the model changed (place in UnitSettings::Paths()): the whole-unit bypass
    // changed by an edit the strip did not make itself is shown, without sending.
    void ShowPlace(int place);

    // "Bypassed" on the eight channel plots while the unit is bypassed, nothing otherwise.
    void DrawBypassText();
    // One tick of Timer1.
    void Timer1Timer();
    // Tests tick Timer1 themselves; the real timer then never starts.
    void setManualTicks(bool manual);
    bool bypassTimerRunning() const { return bypassTicking; }

    // The store refusal for a factory cell.
    static QString storeRefusal() {
        return QStringLiteral(" You choice the preset is not correct !");
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildCells(QWidget* host);
    void setBypassTimer(bool on);
    void showBypass(bool on);
    void recallOffline(int n);
    void recallOnline(int n);

    TfmXover418Form& form;
    QWidget* panel;
    Hooks hooks;
    TfmStroreName* storeDialog = nullptr;
    PresetTransfers* transfers_ = nullptr;
    QLineEdit* edPreset = nullptr;
    QScrollArea* PageScroller1 = nullptr;
    std::array<QLabel*, CellCount> cells{};
    SwitchPanel* bnStore = nullptr;
    SwitchPanel* bnRecall = nullptr;
    SwitchPanel* bnByPass = nullptr;
    bool manualTicks = false;
    bool bypassTicking = false;
    bool reporting = false; // the strip is reporting its own bypass change
};
