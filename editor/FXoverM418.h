#pragma once

#include "Channel.h"
#include "UnitEdits.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class LFFt;
class LUpDown;
class QLabel;
class LXover;
class QLineEdit;
class QTabWidget;
class UnitLink;

class GainsEditor;
class DelaysEditor;
class LimitersEditor;
class ChannelEditor;
class GlobalResponse;
class PresetStrip;
class MeasuredCurves;
class FitToTarget;

// The editor window of one unit. Created once at start-up; closing only hides it.
//
// The window keeps the state every page shares (the marks that decide whether a change is
// sent) and the send rule; each page or strip is a part of its own that builds its controls
// from its family table, shows the model's values and changes them only through the edit path
// (edits(), under the send rule canSend()). Controls carry their family names
// (stem + number, "sLtrb3"), so the overview's copies and tests find them with control().
class TfmXover418Form : public QWidget {
    Q_OBJECT
  public:
    static constexpr int PageCount = 12;
    static constexpr int GainsPage = 0;
    static constexpr int DelaysPage = 1;
    static constexpr int LimitersPage = 2;
    static constexpr int GlobalPage = 11;
    static constexpr int MeterIntervalMs = 100;
    static constexpr int BypassTextIntervalMs = 1000;
    // The page of a channel (0 Input A .. 7 Output 6).
    static constexpr int channelPage(int channel) { return 3 + channel; }

    // What the editor asks of the windows around it (beyond the unit link).
    struct Hooks {
        std::function<void()> requestMeters;       // the main window's meter request
        std::function<void()> paintRouting;        // the overview redraws its routing
        std::function<void(bool)> setMainEnabled;  // the main window accepts input or not
        std::function<void()> clearMemory;         // pending window messages handled
        std::function<QString()> unitAddress;      // "host:port" of the unit on line
        std::function<void(const QString&)> showMessage; // a message to the operator
        std::function<bool(const QString&)> confirm;     // a yes/no question; true: yes
    };

    explicit TfmXover418Form(QWidget* parent = nullptr);
    ~TfmXover418Form() override;

    // The unit link (the device session, or a recorder in tests). Not owned.
    void setLink(UnitLink* unitLink);
    UnitLink* link() const { return linkTo; }
    void setHooks(Hooks h) { hooks = std::move(h); }
    const Hooks& windowHooks() const { return hooks; }

    // The model of the unit (owned by the device overview window).
    void setModel(LXover* model);
    LXover* model() const { return xover; }

    // The edit path every page changes the unit's parameters through: the unit owner's when
    // one is handed in, otherwise the window's own over its model and link. Not owned.
    void setEdits(UnitEdits* edits);
    UnitEdits& edits() const { return *editsTo; }

    // The send rule: a unit is connected, the first fill is over and sending is not
    // suppressed. The marker drag of a response plot is the one sender that inverts the
    // last condition.
    bool canSend() const;

    // How the operator makes the changes handed to the edit path meanwhile. A drag (a gain
    // bar or a marker moved with the pointer) goes in small steps: why the edit path refuses
    // a step is said in the status line alone, and a rise is not asked about. An action (a key,
    // a list, a button, a typed value, a command) is also told why in a message, once, when it
    // ends; a gain it raises more than 6 dB at once is asked about first (hooks' confirm).
    // Anything else (a window around the editor) is said in the status line. The outermost
    // gesture decides.
    enum class Gesture { Drag, Action };
    class Doing {
      public:
        Doing(TfmXover418Form& form, Gesture gesture);
        ~Doing();
        Doing(const Doing&) = delete;
        Doing& operator=(const Doing&) = delete;

      private:
        TfmXover418Form& form;
        bool outermost;
    };
    // The editor's status line: why the last change was refused, until one goes through.
    QLabel* statusLine() const { return notice; }

    // Ends a load from the model: every channel's response is redrawn and the editor may
    // send again.
    void FinishLoad();

    // The page on show (0 "Gains" .. 11 "Global").
    int currentPage() const;
    void selectPage(int page);
    QWidget* page(int index) const;
    QTabWidget* pages() const { return pageControl; }
    QWidget* bottomPanel() const { return botPanel; }

    // Starts the meter requests of the "Limiters" page.
    void startMeters();
    bool metersRunning() const { return metersOn; }
    // The page change: the meter requests run exactly while "Limiters" is on show.
    void pageControlChange();
    // Tests tick the meter timer themselves; the real timer then never starts.
    void setManualTicks(bool manual);

    // Channel names: a name that is empty once trimmed changes nothing; otherwise the text
    // is written into the channel's four name controls and stored for the channel
    // (input A 0, input B 1, outputs 0..5 as channels 2..7).
    void SetInputAName(const QString& text);
    void SetInputBName(const QString& text);
    void SetOutputName(int output, const QString& text);

    // The unit's level, limit and clip indicators from a meter reply.
    void UpdateMeters(const std::vector<uint8_t>& bytes);

    // Crossover frequencies of output 0..5 as the model holds them: which 0 high-pass,
    // 1 low-pass (a table entry; 0 without a model).
    double GetXoverFreq(int output, int which) const;

    // A crossover frequency snapped to a step of the band tables (always a table entry):
    // from 1 kHz on rounded to 0.1 Hz, then to 0.01 kHz and searched among the kHz steps;
    // below, rounded to 0.1 Hz and searched among the Hz steps.
    static double SnapXoverFreq(double hz);
    // Writes a crossover frequency into its box: "1.00KHz", "20.16KHz", "250.0Hz".
    static void WriteXoverFreq(QLineEdit* box, double hz);
    // Shows one crossover of an output: the frequency is snapped and written into the box,
    // and the stepper moved to position without asking its owner (side 0 high-pass,
    // 1 low-pass). The model is changed through the edit path, not here.
    void ApplyXoverFreq(LUpDown* stepper, QLineEdit* box, int side, int position, double hz);

    // Redraws the curve of channel 0..7 on the "Global" page.
    void DrawGlobalCurve(int channel);
    // A parameter changed (band, crossover, gain, mute, polarity, source, delay): the
    // measured curves follow.
    void ProcessingChanged();

    // The hidden channel in which the crossover designs are composed.
    Channel& crossoverScratch() { return xoverScratch; }

    // A control of a family by stem and number ("sLtrb", 3), or nullptr.
    template <class T> T* control(const QString& stem, int number) const {
        return findChild<T*>(stem + QString::number(number));
    }

    // Window state shared by the pages.
    bool firstFillPending = true;
    bool suppressSend = false;
    int grabbedBand = -1;
    bool bypassActive = false;

    // The parts of the window, built once in the constructor.
    GainsEditor* gains = nullptr;         // "Gains": gain, mute, polarity, source
    DelaysEditor* delays = nullptr;       // "Delays"
    LimitersEditor* limiters = nullptr;   // "Limiters": settings and meters
    std::array<ChannelEditor*, 8> channels{}; // "   InA" .. "Out 6": plot, equaliser, crossovers
    GlobalResponse* global = nullptr;     // "Global": all eight responses
    PresetStrip* strip = nullptr;         // the bottom strip: presets, bypass
    MeasuredCurves* measured = nullptr;   // measurements and predictions on the plots
    FitToTarget* fitting = nullptr;       // "Fit to target…" of the channel pages

    QTimer soundTimer;
    QTimer Timer1;

  public slots:
    // One tick of the meter timer: asks the unit for its indicators while the
    // "Limiters" page is on show and nothing else is being loaded.
    void soundTimerTimer();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void setChannelName(int channel, const QString& text);
    // A value changed in the model through the edit path: the page that shows it follows.
    void modelValueChanged(int place);
    // The edit path refused a change: the status line says why, and an action's message.
    void changeRefused(const QString& reason);
    // Whether the gain rises of a change may go (the operator is asked unless dragging).
    bool risesConfirmed(const QStringList& questions);
    void gainStripLast(int channel);
    void setMeters(bool on);
    void centreOnScreen();

    Channel xoverScratch{6, 255};
    LFFt* xoverScratchPlot = nullptr; // never shown

    LXover* xover = nullptr;
    UnitLink* linkTo = nullptr;
    UnitEdits ownEdits{nullptr, nullptr};
    UnitEdits* editsTo = &ownEdits;
    QMetaObject::Connection editsWatch, refusalWatch, changeWatch;
    QLabel* notice = nullptr;
    std::optional<Gesture> gesture; // the outermost gesture under way
    QStringList refusedMeanwhile;   // during an action: what its message will say
    Hooks hooks;
    bool metersOn = false;
    bool manualTicks = false;
    bool placed = false;
    QTabWidget* pageControl = nullptr;
    QWidget* botPanel = nullptr;
};
