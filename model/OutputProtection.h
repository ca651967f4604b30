// The loudspeakers' protection: for each output, the limits its driver must never be given (a
// tweeter's lowest high-pass, a woofer's highest low-pass, the highest gain, equaliser boost and
// limiter threshold), and the checks every path asks before a value reaches the unit: which
// present values break which limit, whether a set of changes may go, whether a preset file may
// be loaded, and which gain rises are large enough to be asked about first.
//
// Limits are kept in the installer's units (Hz, dB) and compared with the values the unit's
// steps stand for (a frequency step as the band control shows it). Every limit is optional; an
// output without limits is never refused anything.
#pragma once

#include "Lxover.h"
#include "PresetFiles.h"
#include "UnitSettings.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

enum class ProtectionLimit : uint8_t { HighPass, LowPass, Gain, Boost, Threshold };

// The limits of one output.
struct OutputLimits {
    QString kind; // "sub", "low", "mid", "high", "full"; empty when not given
    std::optional<double> highpassMinHz;
    std::optional<double> lowpassMaxHz;
    std::optional<double> gainMaxDb;
    std::optional<double> boostMaxDb;
    std::optional<double> thresholdMaxDb;

    // No limit and no kind.
    bool empty() const;
    // Some limit is set (a kind alone limits nothing).
    bool limits() const;
    bool operator==(const OutputLimits& o) const;
};

// A value that breaks a limit.
struct ProtectionBreach {
    int output = 0; // 0..5
    ProtectionLimit limit = ProtectionLimit::Gain;
    int band = -1;      // 0-based band of a boost; -1 otherwise
    double excess = 0;  // how far beyond the limit the value lies; infinite for BYPASS
    QString text;       // "Out1: high-pass 812.3 Hz is below this output's protection, 1.5 kHz"
};

// A rise of a gain that is asked about before it is made.
struct GainJump {
    int place = -1;
    double riseDb = 0;
    QString what;     // "Output 3 gain", "Output 3 band 2 gain"
    QString question; // "Raise Output 3 gain by 18 dB?"
};

class OutputProtection {
  public:
    // A rise larger than this, at once, is a jump.
    static constexpr double kJumpDb = 6.0;

    std::array<OutputLimits, LXover::kOutputs> outputs{};

    bool operator==(const OutputProtection& o) const { return outputs == o.outputs; }
    // Some output has a limit.
    bool any() const;

    // The keys of one output's limits, as the file and the tool name them: "kind",
    // "highpass_min_hz", "lowpass_max_hz", "gain_max_db", "boost_max_db", "threshold_max_db".
    static const QStringList& Keys();
    // The words of kind: "sub", "low", "mid", "high", "full".
    static const QStringList& Kinds();
    // Sets one key of an output from a word ("1500", "1.5k", "-6", "high"); the reason when the
    // key or the value is refused (nothing changed then).
    QString set(int output, const QString& key, const QString& word);
    void clear(int output) { outputs[std::size_t(output)] = OutputLimits{}; }

    // "Out1 (high): high-pass at least 1.5 kHz, gain at most 0.0 dB"; "Out2: no limits".
    QString line(int output) const;
    // The outputs that have limits or a kind, as a JSON object: {"Out1": {"kind": "high",
    // "highpass_min_hz": 1500, ...}}.
    QJsonObject toJson() const;
    // Reads what toJson writes; false with the reason for anything else.
    static bool fromJson(const QJsonValue& json, OutputProtection& out, QString& problem);

    // Every limit the model's values break, output by output in the order of ProtectionLimit.
    std::vector<ProtectionBreach> breaches(const LXover& model) const;
    // The outputs (0..5) among breaches, each once, in order.
    static std::vector<int> outputsOf(const std::vector<ProtectionBreach>& breaches);
    // The model's present values against the limits, as the tool and the protection window
    // list them: "Present values: no limits to check", "Present values: within every limit",
    // or "Present values that break a limit:" followed by one line per limit broken, with
    // "(muted)" after an output the model holds muted.
    QStringList presentValues(const LXover& model) const;
    // One of those lines: the breach's text, with "(muted)" when the model holds its output
    // muted.
    static QString presentLine(const ProtectionBreach& breach, const LXover& model);

    // Why a set of changes, made to the model as one action, may not go: each limit the values
    // after them would break further than the values before did, an unmute of an output whose
    // values break a limit, and a whole-unit bypass while a crossover is protected. Empty when
    // they may go. A change that brings a value nearer its limit is let through, so an output
    // that breaks a limit can be mended step by step.
    QString refusal(const LXover& model, const std::vector<UnitSettings::Change>& changes) const;

    // The steps a value may be moved to by itself without being refused (a marker dragged or
    // stepped stops at either end): up to the limit of its output, or, for a value already past
    // it, up to that value (it may be brought back, not taken further). A crossover's frequency,
    // a gain, a band's gain and a limiter's threshold have limits; any other value, a value of
    // an output without that limit and a crossover at BYPASS keep the whole range of the kind.
    struct StepRange {
        int low = 0;
        int high = 0;
        bool operator==(const StepRange& o) const { return low == o.low && high == o.high; }
    };
    StepRange allowedSteps(const LXover& model, int place) const;

    // Why a single-preset file's image (as PresetFiles reads it) may not be loaded: every value
    // of it that breaks a limit. Empty when it may.
    QString singleImageRefusal(const std::vector<uint8_t>& image) const;
    // The same for the presets of an all-presets file that a download sends.
    QString presetSlotsRefusal(const PresetFiles::Slots& images) const;

    // The gain rises among changes that are larger than kJumpDb: a channel's gain or a band's
    // gain, from the model's value to the last value the changes give it.
    static std::vector<GainJump> jumps(const LXover& model,
                                       const std::vector<UnitSettings::Change>& changes);
    // Every channel's gain and every band's gain of a whole state (a preset file's), as the
    // changes that would give them to a unit: what jumps() asks about before a file is loaded.
    static std::vector<UnitSettings::Change> gainsOf(const LXover& state);

    // "1.5 kHz", "812.3 Hz"; "+3.0 dB", "0.0 dB", "-6.0 dB".
    static QString hzText(double hz);
    static QString dbText(double db);
};
