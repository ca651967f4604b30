#pragma once

#include <QColor>
#include <QGroupBox>

#include <array>

class LUpDown;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The parametric-equaliser editor of one channel: up to eight band rows, each with its
// frequency, Q and gain as stepped values (always entries of the step tables), its filter type
// and a by-pass box. Bands are numbered from 0.
class LMyPeq : public QGroupBox {
    Q_OBJECT
  public:
    static constexpr int MaxBands = 8;
    static constexpr int Kinds = 3; // 0 frequency, 1 Q, 2 gain

    explicit LMyPeq(QWidget* parent = nullptr);

    // Fills and shows the type lists, each set to "Peak"; the host calls it once it is built.
    // Showing the control before that reveals the lists without resetting them.
    void Loaded();

    void SetFreqValue(int band, double hz);
    void SetQValue(int band, double q);
    void SetGainValue(int band, double dB);
    void SetGainFreq(int band, double hz, double dB);
    void setTypeValue(int band, int type);
    void SetBypassValue(int band, bool on);

    double GetFreqValue(int band) const;
    double GetQValue(int band) const;
    double GetGainValue(int band) const;
    int GetTypeIndex(int band) const; // 1 Peak, 2 Low Shelf, 3 High Shelf
    bool GetBypassValue(int band) const;
    int GetNowIndex() const { return PeqIndex; }
    void SetPeqIndex(int band) { PeqIndex = band; }
    int LastStep() const { return lastStep; }
    // The value behind value box k = band * 3 + kind.
    double StepValue(int k) const;

    static int QToIndex(double q);
    static int GainToIndex(double dB);

    void setLabelColor(int band, const QColor& c);

    int CH_NUMBER() const { return chNumber; }
    // 1..8 (more stores 8, less stores 1); lays the rows out again and raises OnChange.
    void SetCH_NUMBER(int n);

    // Prefix of the accessible names of the band controls ("Input A" gives "Input A band 1
    // frequency").
    void SetChannelName(const QString& name);

    // Raises OnChange.
    void Change();

    // Child controls, for the host and for tests.
    QLineEdit* ValueBox(int band, int kind) const;
    LUpDown* Stepper(int band, int kind) const;
    QComboBox* TypeList(int band) const;
    QCheckBox* BypassBox(int band) const;
    QLabel* BandLabel(int band) const;
    QLabel* HeaderLabel(int column) const;

  signals:
    void OnChange();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Row {
        QLabel* label = nullptr;
        std::array<QLineEdit*, Kinds> box{};
        std::array<LUpDown*, Kinds> step{};
        QComboBox* type = nullptr;
        QCheckBox* bypass = nullptr;
    };

    void UpDown1Click(int k);
    void moveStepper(int band, int kind, int position);
    void bypassClicked(int band);
    void RePaint();
    void nameControls();
    bool validBand(int band) const { return band >= 0 && band < MaxBands; }

    std::array<Row, MaxBands> rows;
    std::array<QLabel*, 5> headers{};
    std::array<double, MaxBands> bandFreq{};
    std::array<double, MaxBands> bandQ{};
    std::array<double, MaxBands> bandGain{};
    int chNumber = MaxBands;
    int lastStep = 0;
    int PeqIndex = 0;
    bool loaded = false;
    QString channelName;
};
