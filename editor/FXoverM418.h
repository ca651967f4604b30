#pragma once

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class LXover;
class QTabWidget;

// The editor window of one unit. Created once at start-up; closing only hides it.
// This first version holds the window's marks and its pages; the controls follow.
class TfmXover418Form : public QWidget {
    Q_OBJECT
  public:
    static constexpr int LimitersPage = 2;
    static constexpr int MeterIntervalMs = 100;

    // What the editor asks of the main window's device session.
    struct SessionHooks {
        std::function<void()> enableReception;
        std::function<void()> disableReception;
        std::function<void()> requestMeters;
        std::function<bool()> presetTransferActive;
    };

    explicit TfmXover418Form(QWidget* parent = nullptr);
    ~TfmXover418Form() override;

    void setSessionHooks(SessionHooks hooks) { session = std::move(hooks); }

    // Ends a load from the model: the editor may send again.
    void FinishLoad();
    // The page on show (0 "Gains" .. 11 "Global").
    int currentPage() const;
    void selectPage(int page);
    // Starts the meter requests of the "Limiters" page.
    void startMeters();
    bool metersRunning() const { return metersOn; }
    // The page change: the meter requests run exactly while "Limiters" is on show.
    void pageControlChange();
    // Tests tick the meter timer themselves; the real timer then never starts.
    void setManualTicks(bool manual);

    // The model of the unit (owned by the device overview window).
    void setModel(LXover* model) { xover = model; }

    // Channel names: a name that is empty once trimmed changes nothing; otherwise the text
    // is stored for the channel (input A 0, input B 1, outputs 0..5 as channels 2..7).
    void SetInputAName(const QString& text);
    void SetInputBName(const QString& text);
    void SetOutputName(int output, const QString& text);

    // The unit's level, limit and clip indicators from a meter reply.
    void UpdateMeters(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& lastMeters() const { return meters; }

    // True until the window is shown or a load from the model finishes; nothing is sent
    // while it is set.
    bool firstFillPending = true;
    bool suppressSend = false;
    int grabbedBand = -1;

  public slots:
    // One tick of the meter timer: asks the unit for its indicators while the
    // "Limiters" page is on show and nothing else is being loaded.
    void soundTimerTimer();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void setChannelName(int channel, const QString& text);

    void setMeters(bool on);

    LXover* xover = nullptr;
    SessionHooks session;
    QTimer soundTimer;
    bool metersOn = false;
    bool manualTicks = false;
    QTabWidget* pageControl = nullptr;
    std::vector<uint8_t> meters;
};
